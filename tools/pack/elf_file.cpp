/*
 * Decides whether a file is an ELF executable that can carry an archive, and where its image ends.
 * ReadElfLayout does the parsing; ReadElfFileInfo turns each of its failures into a reason for the
 * operator and then applies one rule of its own, on the file type. LooksLikeElf tests the magic
 * alone, so a caller can choose a parser first.
 */
#include "elf_file.h"

#include "config/overlay.h"

namespace {

constexpr uint16_t kTypeExecutable = 2;  // ET_EXEC
constexpr uint16_t kTypeShared = 3;      // ET_DYN: position-independent executables are this

}  // namespace

bool LooksLikeElf(const uint8_t* data, size_t size) {
  // The null and size tests come first, so no byte is read from a shorter buffer.
  return data != nullptr && size >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' &&
         data[3] == 'F';
}

bool ReadElfFileInfo(const uint8_t* data, size_t size, ElfFileInfo& info, std::string& why) {
  info = ElfFileInfo{};
  ElfLayout layout;
  // Every result but Ok returns from inside the switch, so the code below it can rely on a filled
  // layout.
  switch (ReadElfLayout(data, size, layout)) {
    case ElfLayoutResult::Ok:
      break;
    case ElfLayoutResult::NotElf:
      why = "no ELF header: not a Linux executable";
      return false;
    case ElfLayoutResult::UnknownClass:
      why = "an ELF file of unknown class (neither 32- nor 64-bit)";
      return false;
    case ElfLayoutResult::BigEndian:
      why = "a big-endian ELF file: the launcher is built little-endian";
      return false;
    case ElfLayoutResult::HeaderCut:
      why = "the ELF header is cut short (truncated executable?)";
      return false;
    case ElfLayoutResult::BadEntrySize:
      why = "an ELF header table with an unusual entry size: not a file a standard linker made";
      return false;
    case ElfLayoutResult::TableOutside:
      why = "an ELF header table runs past the end of the file (truncated executable?)";
      return false;
    case ElfLayoutResult::PartOutside:
      why = "a segment or section runs past the end of the file (truncated executable?)";
      return false;
  }
  // A relocatable object file, type 1, has a sound layout but cannot be run, and is turned away
  // here.
  if (layout.type != kTypeExecutable && layout.type != kTypeShared) {
    why = "an ELF file, but not an executable (type " + std::to_string(layout.type) + ")";
    return false;
  }
  // Filled only after the last check; on failure info keeps the defaults set at the top.
  info.elf64 = layout.elf64;
  info.machine = layout.machine;
  info.imageEnd = layout.end;
  return true;
}

std::string ElfMachineName(uint16_t machine) {
  switch (machine) {
    case 3:
      return "i386";
    case 40:
      return "ARM";
    case 62:
      return "x86-64";
    case 183:
      return "AArch64";
    case 243:
      return "RISC-V";
    default:
      // An unlisted machine is still named by its number and is no reason to refuse the file.
      return "machine " + std::to_string(machine);
  }
}
