// The game window's frame under a window manager: the three states with
// their places, paints and _NET_WM_STATE, the double click in the title
// band, minimising, resizing from every edge and corner down to the minimum
// size, the title band's drag, and a page that focuses a field painting. Watched from outside: geometry
// through xdotool, states through xprop, paints as screen pixels.
#include "window_manager_fixture.h"

namespace {

const char kQuietPage[] = R"(<html><body style="margin:0;height:100%;background:#102030"></body></html>)";

// The sample skin: 1280 x 800 work area, 1000 x 630 normal size, centred.
constexpr int kNormalX = (kScreenWidth - kMinimumWidth) / 2;
constexpr int kNormalY = (kScreenHeight - kMinimumHeight) / 2;
constexpr int kTitleBand = 27;

// A pixel of style.png.
Pixel StylePixel(const Picture& style, int x, int y) { return Over(style.At(x, y), Pixel{}); }

bool PixelBecomes(int x, int y, Pixel expected) {
  Screenshot shot;
  return WaitUntil([&] { return shot.Take() && Near(shot.At(x, y), expected, 8); });
}

TEST_F(WithWindowManager, ThreeStatesKeepTheirPlacesAndPaints) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();

  // Maximized over the work area: the title band across the whole width
  // (its first column at the window's corner), the restore button in place
  // of the maximize button, the page right up to the sides.
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  EXPECT_TRUE(WaitUntil([&] { return HasState("_NET_WM_STATE_MAXIMIZED_VERT"); }));
  EXPECT_TRUE(PixelBecomes(0, 1, StylePixel(m_style, 8, 1))) << "title band piece";
  EXPECT_TRUE(PixelBecomes(0, 400, kPageColour)) << "page to the left side";
  EXPECT_TRUE(PixelBecomes(kScreenWidth - 56 + 16, 2 + 11, StylePixel(m_style, 102 + 16, 11)))
      << "restore button";

  // A double click in the band: the normal size, centred on the work area,
  // with the corner and edge pieces and the maximize button.
  Desktop().DoubleClick(kScreenWidth / 2, 12);
  ASSERT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight, &m_window));
  EXPECT_TRUE(WaitUntil([&] { return !HasState("_NET_WM_STATE_MAXIMIZED_VERT"); }));
  EXPECT_TRUE(PixelBecomes(kNormalX, kNormalY + 1, StylePixel(m_style, 0, 1))) << "top-left piece";
  EXPECT_TRUE(PixelBecomes(kNormalX + 1, kNormalY + 300, StylePixel(m_style, 1, 29))) << "left edge piece";
  EXPECT_TRUE(
      PixelBecomes(kNormalX + kMinimumWidth - 3 - 56 + 12, kNormalY + 2 + 7, StylePixel(m_style, 72 + 12, 7)))
      << "maximize button";

  // Full screen (F11, the sample's menu binding): the page alone over the
  // whole screen; again F11 returns to the normal state it came from.
  Desktop().Key("F11");
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  EXPECT_TRUE(WaitUntil([&] { return HasState("_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_TRUE(PixelBecomes(0, 1, kPageColour)) << "no title band";
  EXPECT_TRUE(PixelBecomes(kScreenWidth - 56 + 14, 2 + 11, kPageColour)) << "no buttons";
  Desktop().Key("F11");
  ASSERT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight, &m_window));
  EXPECT_TRUE(WaitUntil([&] { return !HasState("_NET_WM_STATE_FULLSCREEN"); }));

  // A double click below the band is the page's own.
  Desktop().DoubleClick(kNormalX + 500, kNormalY + 200);
  Desktop().DoubleClick(kNormalX + 500, kNormalY + 12);
  EXPECT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
}

TEST_F(WithWindowManager, TheMinimizeButtonIconifies) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  // The minimize button: 84 pixels left of the right edge, 2 below the top.
  Desktop().Click(kScreenWidth - 84 + 14, 2 + 11);
  EXPECT_TRUE(WaitUntil([&] { return HasState("_NET_WM_STATE_HIDDEN"); }))
      << Desktop().Property(m_window.id, "_NET_WM_STATE");
  EXPECT_TRUE(m_launcher.Running());
}

// Where to take the frame: 0 the left or top edge, 1 the middle, 2 the right
// or bottom edge; and which way is outwards.
struct Handle {
  const char* name;
  int across, down;
  int outX, outY;
};

int HandleX(const WindowInfo& w, int across) {
  return across == 0 ? w.x + 1 : across == 1 ? w.x + w.width / 2 : w.x + w.width - 2;
}
int HandleY(const WindowInfo& w, int down) {
  return down == 0 ? w.y + 4 : down == 1 ? w.y + w.height / 2 : w.y + w.height - 2;
}

TEST_F(WithWindowManager, EdgesAndCornersResizeDownToTheMinimum) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  Desktop().DoubleClick(kScreenWidth / 2, 12);
  WindowInfo start;
  ASSERT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight, &start));

  // The top edge itself is the title band (it moves the window); the top
  // is sized through its corners.
  const Handle handles[] = {
      {"left", 0, 1, -1, 0},        {"right", 2, 1, 1, 0},      {"bottom", 1, 2, 0, 1},
      {"top-left", 0, 0, -1, -1},   {"top-right", 2, 0, 1, -1}, {"bottom-left", 0, 2, -1, 1},
      {"bottom-right", 2, 2, 1, 1},
  };
  constexpr int kGrow = 40;
  constexpr int kShrink = 150;  // far past the minimum
  for (const Handle& h : handles) {
    SCOPED_TRACE(h.name);
    WindowInfo now;
    ASSERT_TRUE(GameWindow(&now));
    const int x = HandleX(now, h.across), y = HandleY(now, h.down);
    WindowInfo grown;
    EXPECT_TRUE(Desktop().Drag(x, y, x + h.outX * kGrow, y + h.outY * kGrow,
                               [&] {
                                 return GameWindow(&grown) &&
                                        grown.width == now.width + (h.outX ? kGrow : 0) &&
                                        grown.height == now.height + (h.outY ? kGrow : 0);
                               }))
        << "grown to " << grown.width << "x" << grown.height;

    // Inwards, past the minimum: the window stops at it, its opposite
    // edges where they were. A click on the page first, so that the next
    // press where the last drag ended is not a double click.
    Desktop().Click(grown.x + grown.width / 2, grown.y + grown.height / 2);
    const int gx = HandleX(grown, h.across), gy = HandleY(grown, h.down);
    WindowInfo shrunk;
    EXPECT_TRUE(Desktop().Drag(gx, gy, gx - h.outX * kShrink, gy - h.outY * kShrink,
                               [&] {
                                 return GameWindow(&shrunk) && shrunk.width == kMinimumWidth &&
                                        shrunk.height == kMinimumHeight;
                               }))
        << "shrunk to " << shrunk.width << "x" << shrunk.height;
    EXPECT_TRUE(WaitForGeometry(start.x, start.y, kMinimumWidth, kMinimumHeight));
  }
}

// A game page that puts the caret into a field while it loads paints, in
// the players' locale (where GTK's default input method is XIM) as in any.
TEST_F(WithWindowManager, AGamePageFocusingAFieldPaints) {
  ASSERT_TRUE(OpenGameWindow(R"(<html><body style="margin:0;height:100%;background:#102030">)"
                             R"(<input id="name" style="position:absolute;left:300px;top:300px">)"
                             R"(<script>document.getElementById('name').focus();</script></body></html>)"))
      << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_TRUE(PixelBecomes(100, 400, kPageColour));
  EXPECT_TRUE(PixelBecomes(kScreenWidth - 100, kScreenHeight - 100, kPageColour));
}

TEST_F(WithWindowManager, TheTitleBandMovesTheWindow) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  Desktop().DoubleClick(kScreenWidth / 2, 12);
  ASSERT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight));

  const int x = kNormalX + 500, y = kNormalY + kTitleBand / 2;
  WindowInfo moved;
  EXPECT_TRUE(Desktop().Drag(
      x, y, x + 60, y + 40,
      [&] { return GameWindow(&moved) && moved.x == kNormalX + 60 && moved.y == kNormalY + 40; }))
      << "at " << moved.x << "," << moved.y;
  EXPECT_EQ(moved.width, kMinimumWidth);
  EXPECT_EQ(moved.height, kMinimumHeight);
}

}  // namespace
