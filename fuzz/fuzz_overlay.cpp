// Overlay location over arbitrary file bytes. libFuzzer hands the input in a
// heap block of exactly its size, so AddressSanitizer reports any read past
// the end; beyond that the answer must lie inside the file, and bytes that
// are neither a PE nor an ELF image must read as "nothing appended".
#include <cstddef>
#include <cstdint>

#include "config/overlay.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t start = FindOverlayStart(data, size);
  FUZZ_CHECK(start <= size);
  const bool pe = size >= 2 && data[0] == 'M' && data[1] == 'Z';
  const bool elf = size >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' && data[3] == 'F';
  if (!pe && !elf) {
    FUZZ_CHECK(start == size);
  }
  return 0;
}
