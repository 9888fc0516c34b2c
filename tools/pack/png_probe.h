#pragma once
// Looks at a skin picture the way the launcher's loader will: it must be a
// PNG (the 8-byte signature), its header's size within the launcher's limit
// (config/picture_limit.h), and must decode whole; a truncated file passes
// the signature test but leaves the launcher's window half built.

#include <cstdint>
#include <string>
#include <vector>

struct PngProbe {
  bool signatureOk = false;
  bool decodes = false;
  int width = 0;
  int height = 0;
  std::string failure;  // decoder's reason when it does not decode
  // The header claims a size over the launcher's limit (then it is not
  // decoded at all); the claimed size, which may not fit an int.
  bool overLimit = false;
  uint32_t claimedWidth = 0;
  uint32_t claimedHeight = 0;
};

bool HasPngSignature(const std::vector<uint8_t>& bytes);

// Any PNG colour type as tightly packed rows of R, G, B, A bytes; false
// with the reason (printable ASCII) when the bytes do not decode. Nothing is
// decoded for a header over the size limit or for chunks that do not lie
// whole inside the bytes up to IEND.
bool DecodePngRgba(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string& why);

// Fills probe; returns probe.decodes.
bool ProbePng(const std::vector<uint8_t>& bytes, PngProbe& probe);
