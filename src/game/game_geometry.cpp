#include "game/game_geometry.h"

#include <climits>

namespace {

// Clamps instead of wrapping: 3,000,000,000 becomes INT_MAX.
int Saturate(int64_t value) {
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

bool IsDrawable(const FrameSizes& frame, int piece) { return frame.W(piece) > 0 && frame.H(piece) > 0; }

}  // namespace

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }

bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The far edges are added to the already clamped origin, so a rectangle pushed to the low limit
// keeps its size: x = -3,000,000,000 with width 100 gives INT_MIN to INT_MIN + 100. Beyond the
// high limit both edges become INT_MAX and the rectangle is empty. A negative width is not
// corrected and leaves right below left.
Rect RectFromOriginSize(int64_t x, int64_t y, int64_t width, int64_t height) {
  Rect r;
  r.left = Saturate(x);
  r.top = Saturate(y);
  r.right = Saturate(int64_t{r.left} + width);
  r.bottom = Saturate(int64_t{r.top} + height);
  return r;
}

const GamePicEntry* FindGamePic(const std::vector<GamePicEntry>& pics, int32_t number) {
  // Testing for numbers below 1 first keeps a negative one from turning into a huge size_t in the
  // second test. The pointer returned points into `pics`, so it holds only while that vector is
  // left unchanged.
  if (number < 1 || static_cast<size_t>(number) > pics.size()) {
    return nullptr;
  }
  return &pics[static_cast<size_t>(number) - 1];
}

int FrameSizes::W(int piece) const {
  return piece >= 1 && piece <= kFramePieceCount ? m_sizes[piece - 1].width : 0;
}

int FrameSizes::H(int piece) const {
  return piece >= 1 && piece <= kFramePieceCount ? m_sizes[piece - 1].height : 0;
}

std::array<FramePiece, kFramePieceCount> ComputeFramePieces(const std::array<int32_t, 8>& edgeImages,
                                                            const std::vector<GamePicEntry>& pics) {
  std::array<FramePiece, kFramePieceCount> pieces{};
  for (size_t i = 0; i < pieces.size(); ++i) {
    const GamePicEntry* pic = FindGamePic(pics, edgeImages[i]);
    if (pic == nullptr) {
      continue;
    }
    pieces[i].source = RectFromOriginSize(pic->x, pic->y, pic->width, pic->height);
    pieces[i].width = pic->width;
    pieces[i].height = pic->height;
  }
  return pieces;
}

FrameSizes SizesOf(const std::array<FramePiece, kFramePieceCount>& pieces) {
  std::array<Size, kFramePieceCount> sizes{};
  for (size_t i = 0; i < pieces.size(); ++i) {
    sizes[i] = Size{pieces[i].width, pieces[i].height};
  }
  return FrameSizes(sizes);
}

bool ComputeButtonSprites(const GameButtonEntry& button, const std::vector<GamePicEntry>& pics,
                          ButtonSprites& out) {
  const GamePicEntry* pic = FindGamePic(pics, button.image);
  if (pic == nullptr) {
    return false;
  }
  // Distance from one image's top to the next. With y 100, height 20 and interval 2, the normal
  // image starts at 100, down at 122 and over at 144. `out` is left untouched when the picture is
  // not found.
  const int64_t stride = int64_t{pic->height} + pic->interval;
  out.normal = RectFromOriginSize(pic->x, pic->y, pic->width, pic->height);
  out.down = RectFromOriginSize(pic->x, pic->y + stride, pic->width, pic->height);
  out.over = RectFromOriginSize(pic->x, pic->y + 2 * stride, pic->width, pic->height);
  return true;
}

Rect ButtonRect(int windowWidth, bool maximized, const FrameSizes& frame, const GameButtonEntry& button,
                const GamePicEntry& pic) {
  int64_t x = int64_t{windowWidth} + button.x;
  if (!maximized) {
    x -= frame.RightEdgeWidth();
  }
  return RectFromOriginSize(x, button.y, pic.width, pic.height);
}

Rect BrowserRect(Size window, bool maximized, const FrameSizes& frame) {
  const int64_t h2 = frame.TitleBandHeight();
  if (maximized) {
    return RectFromOriginSize(0, h2, window.width, window.height - h2);
  }
  // For an 800 x 600 window with a title band of 30 and other edges of 5, the browser starts at
  // (5, 30) and measures 790 x 565.
  const int64_t w4 = frame.LeftEdgeWidth();
  const int64_t w5 = frame.RightEdgeWidth();
  const int64_t h7 = frame.BottomEdgeHeight();
  return RectFromOriginSize(w4, h2, window.width - w4 - w5, window.height - h2 - h7);
}

Rect LogoRect(const GlobalSettings& settings, Size logo) {
  return RectFromOriginSize(settings.logx, settings.logy, logo.width, logo.height);
}

ChildLayout ComputeLayout(Size window, bool maximized, const FrameSizes& frame,
                          const std::vector<GameButtonEntry>& entries, const std::vector<GamePicEntry>& pics,
                          const std::vector<size_t>& buttonEntries) {
  ChildLayout layout;
  layout.buttons.reserve(buttonEntries.size());
  for (size_t index : buttonEntries) {
    Rect rect;
    if (index < entries.size()) {
      const GamePicEntry* pic = FindGamePic(pics, entries[index].image);
      if (pic != nullptr) {
        rect = ButtonRect(window.width, maximized, frame, entries[index], *pic);
      }
    }
    layout.buttons.push_back(rect);
  }
  layout.browser = BrowserRect(window, maximized, frame);
  return layout;
}

PaintPlan ComputePaintPlan(Size window, WindowMode mode, const FrameSizes& frame) {
  PaintPlan plan;
  if (mode == WindowMode::FullScreen) {
    return plan;
  }
  plan.drawTitle = true;
  const int64_t W = window.width;
  const int64_t H = window.height;
  auto add = [&](int piece, int64_t x, int64_t y, int64_t width, int64_t height) {
    // Tests the piece's own size, not the destination's: a piece without a picture adds no step.
    if (IsDrawable(frame, piece)) {
      plan.steps.push_back(PaintStep{piece, RectFromOriginSize(x, y, width, height)});
    }
  };
  if (mode == WindowMode::Maximized) {
    // Maximized, the title band alone is drawn, stretched over the full width without corners.
    add(2, 0, 0, W, frame.TitleBandHeight());
    return plan;
  }
  const auto w = [&](int n) { return int64_t{frame.W(n)}; };
  const auto h = [&](int n) { return int64_t{frame.H(n)}; };
  // Corners first, then the edges between them, each edge spanning exactly
  // from one corner to the other even when the corners differ in size.
  add(1, 0, 0, w(1), h(1));
  add(3, W - w(3), 0, w(3), h(3));
  // With W = 800 and corners 10 and 20 wide, the band starts at 10 and is 770 wide. A missing
  // corner counts as 0, so the edge then runs on to the window's border.
  add(2, w(1), 0, W - w(1) - w(3), h(2));
  add(4, 0, h(1), w(4), H - h(1) - h(6));
  add(5, W - w(5), h(3), w(5), H - h(3) - h(8));
  add(6, 0, H - h(6), w(6), h(6));
  add(8, W - w(8), H - h(8), w(8), h(8));
  // Placed by its own height, so it sits on the window's bottom line even if the corners are
  // taller.
  add(7, w(6), H - h(7), W - w(6) - w(8), h(7));
  return plan;
}

Point CenteredIconOrigin(Size client, Size icon) {
  // The added 1 rounds an odd gap up: a 35 wide client and a 32 wide icon give (3 + 1) / 2 = 2.
  return Point{(client.width - icon.width + 1) / 2, (client.height - icon.height + 1) / 2};
}
