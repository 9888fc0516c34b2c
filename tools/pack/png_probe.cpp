#include "png_probe.h"

#include <climits>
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
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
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
