// Overlay location over arbitrary file bytes. libFuzzer hands the input in a
// heap block of exactly its size, so AddressSanitizer reports any read past
// the end; beyond that the answer must lie inside the file, and bytes that
// are no PE image at all must read as "nothing appended".
#include <cstddef>
#include <cstdint>

#include "config/overlay.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t start = FindOverlayStart(data, size);
  FUZZ_CHECK(start <= size);
  if (size < 2 || data[0] != 'M' || data[1] != 'Z') {
    FUZZ_CHECK(start == size);
  }
  return 0;
}
