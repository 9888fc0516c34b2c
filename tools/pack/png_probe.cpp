#include "png_probe.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The tool's only copy of the decoder: `check` probes with it and
// `preview` decodes with it (DecodePngRgba).
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// The decoder's reason, made fit for a message: it may quote the type of
// an unknown chunk, which are four bytes from the file (NUL included, which
// would cut the text short).
std::string DecoderReason() {
  std::string reason;
  for (const char* c = stbi_failure_reason(); c && *c; ++c)
    reason.push_back(*c >= 0x20 && *c < 0x7F ? *c : '?');
  return reason.empty() ? "cannot be decoded" : reason;
}

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// stb_image copies an empty IDAT chunk that comes before any image data
// into a buffer it has not allocated yet: memcpy to a null pointer, which
// is undefined behaviour even for no bytes (and lets the compiler drop the
// decoder's later checks of that pointer). Empty IDAT chunks carry nothing,
// so the same picture without them is decoded instead. Chunks are walked
// only as long as their lengths fit; the rest is passed on as it is.
bool WithoutEmptyImageData(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& cleaned) {
  constexpr size_t kSignature = 8, kFrame = 12;  // length, type, ..., CRC
  bool dropped = false;
  size_t at = kSignature, copied = 0;
  while (at + kFrame <= bytes.size()) {
    const uint32_t length = ReadBigEndian32(&bytes[at]);
    if (length > bytes.size() - at - kFrame) break;
    if (length == 0 && std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
      if (!dropped) cleaned.clear();
      cleaned.insert(cleaned.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at));
      copied = at + kFrame;
      dropped = true;
    }
    at += kFrame + length;
  }
  if (dropped)
    cleaned.insert(cleaned.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end());
  return dropped;
}

}  // namespace

bool HasPngSignature(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool DecodePngRgba(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string& why) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    why = "file too large";
    return false;
  }
  std::vector<uint8_t> cleaned;
  const std::vector<uint8_t>& png = WithoutEmptyImageData(bytes, cleaned) ? cleaned : bytes;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  if (!pixels) {
    why = DecoderReason();
    return false;
  }
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

bool ProbePng(const std::vector<uint8_t>& bytes, PngProbe& probe) {
  probe = PngProbe{};
  probe.signatureOk = HasPngSignature(bytes);
  if (!probe.signatureOk) {
    probe.failure = "not a PNG file";
    return false;
  }
  std::vector<uint8_t> rgba;
  if (!DecodePngRgba(bytes, probe.width, probe.height, rgba, probe.failure)) {
    probe.width = probe.height = 0;
    return false;
  }
  probe.decodes = true;
  return true;
}
