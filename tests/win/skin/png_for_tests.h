// Small PNG files made in the tests, so that every pixel value is known:
// 8-bit RGBA, RGB, and palette pictures, written with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r, g, b, a;
};

// width x height pixels, row by row from the top.
std::string EncodeRgbaPng(int width, int height, const std::vector<Rgba>& pixels);
// The same pixels without their alpha: colour type 2, 24 bits per pixel.
std::string EncodeRgbPng(int width, int height, const std::vector<Rgba>& pixels);
// One palette index per pixel (colour type 3, 8 bits per index).
std::string EncodePalettePng(int width, int height, const std::vector<Rgba>& palette,
                             const std::vector<uint8_t>& indices);

// A picture whose pixel (x, y) is PatternPixel(x, y): every pixel differs
// from its neighbours, alpha runs through many values, including 0 and 255.
Rgba PatternPixel(int x, int y);
std::vector<Rgba> PatternPixels(int width, int height);
