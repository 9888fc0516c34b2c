/*
 * Writes PNG byte strings by hand, with zlib for the pixel data and the checksums. The public
 * encoders flatten their pixels or indices into plain row bytes and hand them to one shared
 * routine, which adds filter bytes, compresses and frames the result as chunks. A separate pattern
 * generator supplies pixels whose values tests can recompute from the coordinates alone.
 */
#include "png_for_tests.h"

#include <zlib.h>

namespace {

// PNG integers are big-endian: 300 is written as 00 00 01 2C.
void Put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The length field counts the data alone, while the CRC also covers the four type characters,
// hence the joined body.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// rows: each row's bytes without the filter byte.
std::string Encode(int width, int height, uint8_t colorType, const std::string& rows,
                   const std::string& extraChunks = {}) {
  // The row length comes from the data, so height must not be zero and rows must divide evenly: 16
  // bytes over 2 rows give 8 per row and 18 raw bytes with filters.
  const size_t rowBytes = rows.size() / static_cast<size_t>(height);
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(rows, static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  // compress has replaced the upper bound in packedSize with the real length, so the unused tail
  // is cut off.
  packed.resize(packedSize);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header += static_cast<char>(8);  // bit depth
  header += static_cast<char>(colorType);
  header += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", header);
  png += extraChunks;
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

std::string EncodeRgbaPng(int width, int height, const std::vector<Rgba>& pixels) {
  std::string rows;
  for (const Rgba& p : pixels)
    rows += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
  return Encode(width, height, 6, rows);
}

std::string EncodeRgbPng(int width, int height, const std::vector<Rgba>& pixels) {
  std::string rows;
  for (const Rgba& p : pixels)
    rows += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
  return Encode(width, height, 2, rows);
}

std::string EncodePalettePng(int width, int height, const std::vector<Rgba>& palette,
                             const std::vector<uint8_t>& indices) {
  std::string plte;
  for (const Rgba& p : palette)
    plte += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
  std::string chunk;
  // The palette has to precede the image data; Encode puts this chunk between IHDR and IDAT.
  // Palette alpha is dropped.
  Chunk(chunk, "PLTE", plte);
  return Encode(width, height, 3, std::string(indices.begin(), indices.end()), chunk);
}

// The casts wrap modulo 256. Pixel (3, 2) gives red 137, green 145, blue 33 ^ 106 = 75 and alpha
// 192 + 34 = 226.
Rgba PatternPixel(int x, int y) {
  return Rgba{static_cast<uint8_t>(20 + x * 37 + y * 3), static_cast<uint8_t>(200 - y * 29 + x),
              static_cast<uint8_t>((x * 11) ^ (y * 53)), static_cast<uint8_t>((x * 64 + y * 17) & 0xFF)};
}

std::vector<Rgba> PatternPixels(int width, int height) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(PatternPixel(x, y));
  }
  return pixels;
}
