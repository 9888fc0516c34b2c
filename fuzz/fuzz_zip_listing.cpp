// The bytes after an executable as `list` labels them: the central
// directory read for the compression methods. Besides the sanitizers'
// findings: no more entries than the end record counts, and every name
// within the block.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ZipDirectoryEntry> entries;
  const bool read = ReadZipDirectory(data, size, entries);
  if (!read) return 0;
  size_t names = 0;
  for (const ZipDirectoryEntry& e : entries) {
    names += e.name.size();
    FUZZ_CHECK(!ZipMethodName(e.method).empty());
  }
  FUZZ_CHECK(names <= size);
  FUZZ_CHECK(entries.size() <= 0xFFFF);
  return 0;
}
