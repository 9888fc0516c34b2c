#include "png_probe.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/picture_limit.h"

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

// The chunk walk the bytes must pass before stb_image sees them. stb_image
// trusts the chunk frames more than it should: an empty IDAT chunk that
// comes before any image data is copied into a buffer not yet allocated
// (memcpy to a null pointer: undefined behaviour, even for no bytes, and it
// lets the compiler drop the decoder's later checks of that pointer), and it
// reads such a chunk even when the file ends inside it. So every chunk up to
// IEND must lie whole inside the file (length, type, data and CRC), and the
// empty IDAT chunks, which carry nothing, are left out of what is decoded.
// Returns the reason the bytes are refused, empty when they pass; `cleaned`
// is filled only when a chunk was left out (`dropped`).
std::string WalkChunks(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& cleaned, bool& dropped) {
  constexpr size_t kSignature = 8, kFrame = 12;  // length, type, ..., CRC
  dropped = false;
  size_t at = kSignature, copied = 0;
  for (;;) {
    if (bytes.size() - at < kFrame) return at == bytes.size() ? "no IEND chunk" : "cut short inside a chunk";
    const uint32_t length = ReadBigEndian32(&bytes[at]);
    if (length > bytes.size() - at - kFrame) return "cut short inside a chunk";
    const uint8_t* type = &bytes[at + 4];
    if (length == 0 && std::memcmp(type, "IDAT", 4) == 0) {
      cleaned.insert(cleaned.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at));
      copied = at + kFrame;
      dropped = true;
    }
    at += kFrame + length;
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  if (dropped)
    cleaned.insert(cleaned.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end());
  return std::string();
}

std::string OverLimitReason(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels, over the limit of " +
         std::to_string(kSkinPictureMaxSide) + " pixels a side and " + std::to_string(kSkinPictureMaxPixels) +
         " pixels in all";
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
  if (!HasPngSignature(bytes)) {
    why = "not a PNG file";
    return false;
  }
  // The size is judged from the header before the decoder allocates for it.
  uint32_t claimedWidth = 0, claimedHeight = 0;
  if (ReadPngHeaderSize(bytes.data(), bytes.size(), claimedWidth, claimedHeight) &&
      !PictureSizeAllowed(claimedWidth, claimedHeight)) {
    why = OverLimitReason(claimedWidth, claimedHeight);
    return false;
  }
  std::vector<uint8_t> cleaned;
  bool dropped = false;
  why = WalkChunks(bytes, cleaned, dropped);
  if (!why.empty()) return false;
  const std::vector<uint8_t>& png = dropped ? cleaned : bytes;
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
  uint32_t claimedWidth = 0, claimedHeight = 0;
  if (ReadPngHeaderSize(bytes.data(), bytes.size(), claimedWidth, claimedHeight) &&
      !PictureSizeAllowed(claimedWidth, claimedHeight)) {
    probe.overLimit = true;
    probe.claimedWidth = claimedWidth;
    probe.claimedHeight = claimedHeight;
  }
  std::vector<uint8_t> rgba;
  if (!DecodePngRgba(bytes, probe.width, probe.height, rgba, probe.failure)) {
    probe.width = probe.height = 0;
    return false;
  }
  probe.decodes = true;
  return true;
}
