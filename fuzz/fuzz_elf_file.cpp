// launcher-pack's reading of a Linux launcher (tools/pack/elf_file.cpp) over
// arbitrary bytes: no read outside the input, an image end inside the file,
// and agreement with the launcher's own overlay rule, so that the tool never
// appends where the launcher would not look.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/overlay.h"
#include "elf_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ElfFileInfo info;
  std::string why;
  if (ReadElfFileInfo(data, size, info, why)) {
    FUZZ_CHECK(info.imageEnd <= size);
    FUZZ_CHECK(info.imageEnd == FindElfOverlayStart(data, size));
    FUZZ_CHECK(LooksLikeElf(data, size));
  } else {
    FUZZ_CHECK(!why.empty());
  }
  return 0;
}
