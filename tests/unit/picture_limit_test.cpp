#include "config/picture_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SizeCase {
  uint32_t width, height;
  bool allowed;
};

TEST(PictureLimit, SidesAndAreaEachDecide) {
  const SizeCase cases[] = {
      {1, 1, true},
      {7680, 4320, true},  // 8K screen
      {8192, 4320, true},  // DCI 8K
      {16384, 1, true},    // the longest strip
      {16385, 1, false},   // one pixel too wide
      {1, 16384, true},
      {1, 16385, false},     // one pixel too high
      {16384, 2441, true},   // 39 993 344 pixels
      {16384, 2442, false},  // 40 009 728: within both sides, over the area
      {8000, 5000, true},    // exactly 40 000 000
      {8000, 5001, false},
      {12000, 12000, false},
      {65535, 65535, false},
      // The product of two 32-bit sizes does not wrap into an allowed one.
      {0x80000000u, 2, false},
      {0xFFFFFFFFu, 0xFFFFFFFFu, false},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

// Signature, IHDR length and type, width, height (big-endian).
std::vector<uint8_t> Header(uint32_t width, uint32_t height) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  return b;
}

struct HeaderCase {
  const char* what;
  std::vector<uint8_t> bytes;
  bool readable;
  bool over;
};

TEST(PictureLimit, SizeComesFromTheHeaderAlone) {
  std::vector<uint8_t> badSignature = Header(20000, 20000);
  badSignature[1] = 'Q';
  std::vector<uint8_t> otherFirstChunk = Header(20000, 20000);
  otherFirstChunk[12] = 'i';  // "iHDR"
  std::vector<uint8_t> longHeaderChunk = Header(20000, 20000);
  longHeaderChunk[11] = 14;
  std::vector<uint8_t> cut = Header(20000, 20000);
  cut.pop_back();
  const HeaderCase cases[] = {
      // Nothing past the size is needed: a header claiming a huge picture
      // is judged without the rest of the file.
      {"header only, huge", Header(65535, 65535), true, true},
      {"header only, small", Header(640, 400), true, false},
      {"too wide", Header(16385, 10), true, true},
      {"not a PNG", badSignature, false, false},
      {"another chunk first", otherFirstChunk, false, false},
      {"IHDR of another length", longHeaderChunk, false, false},
      {"cut inside the height", cut, false, false},
      {"empty", {}, false, false},
  };
  for (const HeaderCase& c : cases) {
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadPngHeaderSize(c.bytes.data(), c.bytes.size(), width, height), c.readable) << c.what;
    EXPECT_EQ(PngOverPictureLimit(c.bytes.data(), c.bytes.size()), c.over) << c.what;
  }
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(ReadPngHeaderSize(Header(0x01020304, 0xA0B0C0D0).data(), 24, width, height));
  EXPECT_EQ(width, 0x01020304u);
  EXPECT_EQ(height, 0xA0B0C0D0u);
}

}  // namespace
