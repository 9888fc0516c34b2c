// The frame of the sample skin the window is designed around: 6 x 27 top
// corners, a 27-pixel title band, 3-pixel side and bottom edges, 4 x 5
// bottom corners.
#pragma once

#include <ostream>

#include "game/game_geometry.h"

inline FrameSizes SampleFrame() {
  return FrameSizes({{
      {6, 27},  // 1 top-left
      {1, 27},  // 2 top
      {6, 27},  // 3 top-right
      {3, 1},   // 4 left
      {3, 1},   // 5 right
      {4, 5},   // 6 bottom-left
      {1, 3},   // 7 bottom
      {4, 5},   // 8 bottom-right
  }});
}

inline GamePicEntry Pic(int32_t x, int32_t y, int32_t width, int32_t height, int32_t interval = 0) {
  GamePicEntry pic;
  pic.x = x;
  pic.y = y;
  pic.width = width;
  pic.height = height;
  pic.interval = interval;
  return pic;
}

inline GameButtonEntry Button(int32_t x, int32_t y, int32_t type, int32_t image, int32_t shortCut = 0) {
  GameButtonEntry button;
  button.x = x;
  button.y = y;
  button.type = type;
  button.image = image;
  button.shortCut = shortCut;
  return button;
}

// Rectangles are compared and printed as origin and size, the way the rules
// state them.
inline Rect XYWH(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(x " << r.left << ", y " << r.top << ", w " << r.Width() << ", h " << r.Height() << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}
