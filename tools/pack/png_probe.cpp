#include "png_probe.h"

#include <climits>
#include <cstring>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

bool HasPngSignature(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool ProbePng(const std::vector<uint8_t>& bytes, PngProbe& probe) {
  probe = PngProbe{};
  probe.signatureOk = HasPngSignature(bytes);
  if (!probe.signatureOk) {
    probe.failure = "not a PNG file";
    return false;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    probe.failure = "file too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 0);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    probe.failure = reason ? reason : "cannot be decoded";
    return false;
  }
  stbi_image_free(pixels);
  probe.width = w;
  probe.height = h;
  probe.decodes = true;
  return true;
}
