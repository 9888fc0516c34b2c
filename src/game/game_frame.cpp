#include "game/game_frame.h"

HitCode HitTest(const Rect& window, Point p, const FrameSizes& frame, WindowMode mode) {
  if (mode != WindowMode::Normal) {
    return HitCode::Client;
  }
  // 64-bit so that a window near the edge of the coordinate space cannot
  // overflow the comparisons; every comparison includes equality.
  const int64_t x = p.x;
  const int64_t y = p.y;
  const int64_t L = window.left;
  const int64_t T = window.top;
  const int64_t R = window.right;
  const int64_t B = window.bottom;
  const auto w = [&](int n) { return int64_t{frame.W(n)}; };
  const auto h = [&](int n) { return int64_t{frame.H(n)}; };

  // Corners go before sides because their areas overlap: with every piece 8 wide and high, a point
  // 3 right of and 3 below the window's origin also passes the Left test.
  if (x <= L + w(1) && y <= T + h(1)) {
    return HitCode::TopLeft;
  }
  if (x >= R - w(3) && y <= T + h(3)) {
    return HitCode::TopRight;
  }
  if (x <= L + w(6) && y >= B - h(6)) {
    return HitCode::BottomLeft;
  }
  if (x >= R - w(8) && y >= B - h(8)) {
    return HitCode::BottomRight;
  }
  if (x <= L + w(4)) {
    return HitCode::Left;
  }
  if (x >= R - w(5)) {
    return HitCode::Right;
  }
  if (y >= B - h(7)) {
    return HitCode::Bottom;
  }
  return HitCode::Client;
}

CursorId CursorForHitCode(int hitCode) {
  switch (static_cast<HitCode>(hitCode)) {
    case HitCode::Top:
    case HitCode::Bottom:
      return CursorId::SizeNS;
    case HitCode::Left:
    case HitCode::Right:
      return CursorId::SizeWE;
    case HitCode::TopLeft:
    case HitCode::BottomRight:
      return CursorId::SizeNWSE;
    case HitCode::TopRight:
    case HitCode::BottomLeft:
      return CursorId::SizeNESW;
    default:
      return CursorId::Arrow;
  }
}

bool HitCodeSizes(HitCode code) { return SizeCommandForHitCode(static_cast<int>(code)) != 0; }

uint32_t SizeCommandForHitCode(int hitCode) {
  // WMSZ_* directions: left 1, right 2, top 3, top-left 4, top-right 5,
  // bottom 6, bottom-left 7, bottom-right 8.
  switch (static_cast<HitCode>(hitCode)) {
    case HitCode::Left:
      return kScSize + 1;
    case HitCode::Right:
      return kScSize + 2;
    case HitCode::Top:
      return kScSize + 3;
    case HitCode::TopLeft:
      return kScSize + 4;
    case HitCode::TopRight:
      return kScSize + 5;
    case HitCode::Bottom:
      return kScSize + 6;
    case HitCode::BottomLeft:
      return kScSize + 7;
    case HitCode::BottomRight:
      return kScSize + 8;
    default:
      return 0;
  }
}

Size MinimumWindowSize(int minGameWidth, int minGameHeight, Size workArea) {
  // Each axis is limited separately: 1024x768 on an 800x900 work area gives 800x768.
  return Size{minGameWidth < workArea.width ? minGameWidth : workArea.width,
              minGameHeight < workArea.height ? minGameHeight : workArea.height};
}

Rect ClampToMinimumSize(const Rect& proposed, Size minimum) {
  Rect r = proposed;
  // Widened before subtracting, so extreme edges cannot overflow. With a minimum width of 400,
  // left 100 and right 300 become 100 and 500.
  if (int64_t{r.right} - r.left < minimum.width) {
    r.right = RectFromOriginSize(r.left, 0, minimum.width, 0).right;
  }
  if (int64_t{r.bottom} - r.top < minimum.height) {
    r.bottom = RectFromOriginSize(0, r.top, 0, minimum.height).bottom;
  }
  return r;
}

DragDecision TitleBandDrag(uint32_t keyState, Point clientPoint, bool maximized, bool fullScreen,
                           int titleBandHeight, Point& anchor) {
  return TitleBandDrag(keyState == kMkLButton, clientPoint, maximized, fullScreen, titleBandHeight, anchor);
}

DragDecision TitleBandDrag(bool onlyLeftButton, Point clientPoint, bool maximized, bool fullScreen,
                           int titleBandHeight, Point& anchor) {
  DragDecision decision;
  // Exactly the left button: a drag with Shift, Ctrl or another button held
  // is not a drag, and only re-anchors.
  if (onlyLeftButton && !maximized && !fullScreen && clientPoint.y < titleBandHeight &&
      clientPoint != anchor) {
    decision.move = true;
    decision.offset = Point{clientPoint.x - anchor.x, clientPoint.y - anchor.y};
    return decision;
  }
  anchor = clientPoint;
  return decision;
}

bool IsTitleBandDoubleClick(int placementTop, int clickScreenY, int titleBandHeight, bool fullScreen) {
  if (fullScreen) {
    return false;
  }
  const int64_t top = placementTop;
  return top < clickScreenY && clickScreenY < top + titleBandHeight;
}
