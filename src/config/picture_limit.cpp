#include "config/picture_limit.h"

#include <cstring>

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool PictureSizeAllowed(uint32_t width, uint32_t height) {
  return width <= kSkinPictureMaxSide && height <= kSkinPictureMaxSide &&
         uint64_t{width} * height <= kSkinPictureMaxPixels;
}

bool ReadPngHeaderSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
  // Signature, then the first chunk: length 13, type IHDR, width, height.
  static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (!data || size < 24 || std::memcmp(data, kStart, sizeof kStart) != 0) return false;
  width = BigEndian32(data + 16);
  height = BigEndian32(data + 20);
  return true;
}

bool PngOverPictureLimit(const uint8_t* data, size_t size) {
  uint32_t width = 0, height = 0;
  return ReadPngHeaderSize(data, size, width, height) && !PictureSizeAllowed(width, height);
}
