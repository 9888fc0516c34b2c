// The largest skin picture the clients decode, and the reading of a PNG's
// size from its header. Decoding costs memory in proportion to the pixels
// (the Linux client holds several copies of each picture while it builds its
// windows), and the header is the operator's word, not the decoder's: a
// 60-byte file may claim 65535 x 65535. So the size is read from the header
// and judged before anything is decoded.
//
// The limit lies above every real screen (8K, 7680 x 4320, and the DCI
// 8192 x 4320) and above long sprite strips, and far below what exhausts a
// player's memory.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kSkinPictureMaxSide = 16384;       // pixels, width and height each
constexpr uint64_t kSkinPictureMaxPixels = 40000000;  // width x height

bool PictureSizeAllowed(uint32_t width, uint32_t height);

// Width and height from the header chunk of PNG bytes: the 8-byte
// signature followed by a 13-byte IHDR chunk. False when the bytes do not
// start that way (they are then no PNG this rule can judge; the decoder
// refuses them on its own). Nothing past the first 24 bytes is read.
bool ReadPngHeaderSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);

// True for PNG bytes whose header claims a size over the limit: the clients
// refuse them without decoding, as they refuse a missing picture.
bool PngOverPictureLimit(const uint8_t* data, size_t size);
