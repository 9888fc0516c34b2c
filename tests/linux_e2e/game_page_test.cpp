// What game pages ask of the window: a page that locks the pointer keeps
// painting while it holds it and after it lets go, and the pointer stays in
// the window meanwhile; the page's own full screen (requestFullscreen) is
// the window's full screen, out of maximized and normal and back, and F11
// and the page's request meet in either order. Watched from outside: screen
// pixels, geometry, _NET_WM_STATE and the page's own reports.
#include <cstdio>
#include <string>

#include "window_manager_fixture.h"

namespace {

// A canvas over the whole page that paints a new colour every frame; a click
// locks the pointer, and each change of the lock is reported (/lock?N=1
// locked, =0 free; N counts the changes).
const char kAnimatedPage[] = R"(<html><body style="margin:0;height:100%;overflow:hidden">
<canvas id="c" style="position:absolute;left:0;top:0;width:100%;height:100%"></canvas><script>
const c = document.getElementById('c');
const g = c.getContext('2d');
let n = 0, changes = 0;
function frame() {
  c.width = innerWidth; c.height = innerHeight;
  n = (n + 5) % 200;
  g.fillStyle = 'rgb(' + (40 + n) + ',' + (240 - n) + ',128)';
  g.fillRect(0, 0, c.width, c.height);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
c.addEventListener('click', () => c.requestPointerLock());
document.addEventListener('pointerlockchange', () => {
  new Image().src = '/lock?' + (++changes) + '=' + (document.pointerLockElement ? 1 : 0);
});
</script></body></html>)";

// A click asks for the page's full screen, or leaves it; each change is
// reported (/fs?N=1 full screen, =0 not).
const char kFullScreenPage[] = R"(<html><body style="margin:0;height:100%;background:#102030"><script>
let changes = 0;
document.addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen();
});
document.addEventListener('fullscreenchange', () => {
  new Image().src = '/fs?' + (++changes) + '=' + (document.fullscreenElement ? 1 : 0);
});
</script></body></html>)";

constexpr int kNormalX = (kScreenWidth - kMinimumWidth) / 2;
constexpr int kNormalY = (kScreenHeight - kMinimumHeight) / 2;
constexpr int kCentreX = kScreenWidth / 2, kCentreY = kScreenHeight / 2;

bool Same(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The screen at (x, y) shows a new colour three times over.
bool KeepsChanging(int x, int y) {
  Screenshot shot;
  if (!shot.Take()) return false;
  Pixel last = shot.At(x, y);
  for (int change = 0; change < 3; ++change) {
    const bool changed = WaitUntil([&] { return shot.Take() && !Same(shot.At(x, y), last); });
    if (!changed) return false;
    last = shot.At(x, y);
  }
  return true;
}

bool PixelBecomes(int x, int y, Pixel expected) {
  Screenshot shot;
  return WaitUntil([&] { return shot.Take() && Near(shot.At(x, y), expected, 8); });
}

// Where the pointer is on the screen.
bool PointerAt(int* x, int* y) {
  std::string out;
  if (RunProgram("xdotool getmouselocation --shell 2>/dev/null", out) != 0) return false;
  return std::sscanf(out.c_str(), "X=%d\nY=%d", x, y) == 2;
}

class GamePage : public WithWindowManager {
 protected:
  // The page reports change number `change` with `value`.
  bool Reported(const std::string& what, int change, int value) {
    return m_server.WaitForRequest("/" + what + "?" + std::to_string(change) + "=" + std::to_string(value));
  }
  // The page alone covers the screen: full-screen state, no title band, no
  // buttons.
  void ExpectPageCoversTheScreen() {
    EXPECT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
    EXPECT_TRUE(WaitUntil([&] { return HasState("_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(PixelBecomes(0, 1, kPageColour)) << "no title band";
    EXPECT_TRUE(PixelBecomes(kScreenWidth - 56 + 14, 2 + 11, kPageColour)) << "no buttons";
    EXPECT_TRUE(PixelBecomes(kScreenWidth - 1, kScreenHeight - 1, kPageColour)) << "page to the corner";
  }
  void ExpectMaximized() {
    EXPECT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
    EXPECT_TRUE(WaitUntil([&] { return !HasState("_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(WaitUntil([&] { return HasState("_NET_WM_STATE_MAXIMIZED_VERT"); }));
    EXPECT_TRUE(PixelBecomes(0, 1, Over(m_style.At(8, 1), Pixel{}))) << "title band";
  }
  void ExpectNormal() {
    EXPECT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight));
    EXPECT_TRUE(WaitUntil([&] { return !HasState("_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(PixelBecomes(kNormalX, kNormalY + 1, Over(m_style.At(0, 1), Pixel{}))) << "top-left piece";
  }
  void GoNormal() {
    Desktop().DoubleClick(kCentreX, 12);
    ASSERT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight));
  }
};

TEST_F(GamePage, PaintsWhileThePointerIsLockedAndAfterEscapeInBothStates) {
  ASSERT_TRUE(OpenGameWindow(kAnimatedPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  ASSERT_TRUE(KeepsChanging(kCentreX, kCentreY)) << "the canvas does not animate at all";
  int change = 0;
  for (const bool normal : {false, true}) {
    SCOPED_TRACE(normal ? "normal" : "maximized");
    if (normal) GoNormal();
    Desktop().Click(kCentreX, kCentreY);
    ASSERT_TRUE(Reported("lock", ++change, 1)) << "the pointer was not locked";
    EXPECT_TRUE(KeepsChanging(kCentreX, kCentreY)) << "frozen while locked";
    if (normal) {
      // Pushed out of the window, the pointer stays in it while locked.
      Desktop().MoveTo(5, 5);
      int x = -1, y = -1;
      ASSERT_TRUE(PointerAt(&x, &y));
      EXPECT_TRUE(x >= kNormalX && x < kNormalX + kMinimumWidth && y >= kNormalY &&
                  y < kNormalY + kMinimumHeight)
          << "pointer at " << x << "," << y;
    }
    Desktop().Key("Escape");
    ASSERT_TRUE(Reported("lock", ++change, 0)) << "Escape did not free the pointer";
    EXPECT_TRUE(KeepsChanging(kCentreX, kCentreY)) << "frozen after Escape";
  }
}

TEST_F(GamePage, ItsFullScreenCoversTheScreenAndReturnsToTheStateBefore) {
  ASSERT_TRUE(OpenGameWindow(kFullScreenPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));

  // From maximized, and back with Escape.
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 1, 1));
  ExpectPageCoversTheScreen();
  Desktop().Key("Escape");
  ASSERT_TRUE(Reported("fs", 2, 0));
  ExpectMaximized();

  // From normal, and back with the page's exitFullscreen.
  GoNormal();
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 3, 1));
  ExpectPageCoversTheScreen();
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 4, 0));
  ExpectNormal();
}

TEST_F(GamePage, F11LeavesThePagesFullScreenAndTellsThePage) {
  ASSERT_TRUE(OpenGameWindow(kFullScreenPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 1, 1));
  ExpectPageCoversTheScreen();
  Desktop().Key("F11");
  ASSERT_TRUE(Reported("fs", 2, 0)) << "the page still thinks it is full screen";
  ExpectMaximized();
  // And the page may ask again.
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 3, 1));
  ExpectPageCoversTheScreen();
}

TEST_F(GamePage, ThePagesRequestDuringF11IsAcceptedAndF11sFullScreenStays) {
  ASSERT_TRUE(OpenGameWindow(kFullScreenPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  Desktop().Key("F11");
  ExpectPageCoversTheScreen();
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 1, 1));
  ExpectPageCoversTheScreen();
  // The page lets go: the player's own full screen is still there.
  Desktop().Click(kCentreX, kCentreY);
  ASSERT_TRUE(Reported("fs", 2, 0));
  ExpectPageCoversTheScreen();
  Desktop().Key("F11");
  ExpectMaximized();
}

}  // namespace
