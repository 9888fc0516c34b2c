// A skin picture as `check` probes it and `preview` decodes it. Besides the
// sanitizers' findings: a picture decodes only behind the PNG signature,
// with a size of at least one pixel, the same for the probe and the
// preview; a picture that does not decode has a printable reason; nothing
// over the launcher's size limit decodes, and the header's size is the one
// decoded.
#include <cstddef>
#include <cstdint>

#include "config/picture_limit.h"
#include "fuzz_check.h"
#include "png_probe.h"
#include "preview_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  PngProbe probe;
  const bool decodes = ProbePng(bytes, probe);
  FUZZ_CHECK(decodes == probe.decodes);
  FUZZ_CHECK(probe.signatureOk == HasPngSignature(bytes));
  if (!decodes) {
    // The reason goes into a message as it is.
    FUZZ_CHECK(!probe.failure.empty());
    for (char c : probe.failure) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    return 0;
  }
  FUZZ_CHECK(probe.signatureOk && probe.width > 0 && probe.height > 0);
  FUZZ_CHECK(!probe.overLimit);
  uint32_t width = 0, height = 0;
  FUZZ_CHECK(ReadPngHeaderSize(data, size, width, height));
  FUZZ_CHECK(width == static_cast<uint32_t>(probe.width) && height == static_cast<uint32_t>(probe.height));
  FUZZ_CHECK(PictureSizeAllowed(width, height));
  Canvas canvas;
  std::string why;
  FUZZ_CHECK(DecodePng(bytes, canvas, why));
  FUZZ_CHECK(canvas.Width() == probe.width && canvas.Height() == probe.height);
  return 0;
}
