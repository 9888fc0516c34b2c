// The sample skin's pictures as the tests expect them on screen: decoded
// straight from the PNG files (stb_image, not the launcher's decoder) and
// blended over what lies below as a compositor blends a window with alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "x_session.h"

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // straight alpha

  bool Load(const std::string& path);
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// src (straight alpha) over an opaque pixel.
Pixel Over(const uint8_t* src, Pixel below);
bool Near(Pixel a, Pixel b, int tolerance);
