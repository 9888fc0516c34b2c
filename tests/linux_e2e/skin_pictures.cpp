/*
 * Decodes PNG files to RGBA and does the blending and comparing of colours that the screen checks
 * rest on.
 */
#include "skin_pictures.h"

#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

bool Picture::Load(const std::string& path) {
  int channels = 0;
  // The 4 forces four bytes per pixel whatever the file holds, as At() relies on.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) return false;
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

Pixel Over(const uint8_t* src, Pixel below) {
  const int a = src[3];
  // Adding 127 rounds to nearest: s 200, a 128, d 100 gives 38427 / 255 = 150.
  const auto mix = [a](int s, int d) { return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255); };
  return Pixel{mix(src[0], below.r), mix(src[1], below.g), mix(src[2], below.b)};
}

bool Near(Pixel a, Pixel b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
