/*
 * Picks the ELF or PE reader by the leading bytes and copies the image end it finds to a common
 * field, so callers need not know the format.
 */
#include "executable_file.h"

bool ReadExecutableInfo(const uint8_t* data, size_t size, ExecutableInfo& info, std::string& why) {
  info = ExecutableInfo{};
  if (LooksLikeElf(data, size)) {
    if (!ReadElfFileInfo(data, size, info.elf, why)) return false;
    info.imageEnd = info.elf.imageEnd;
    return true;
  }
  if (size < 2 || data[0] != 'M' || data[1] != 'Z') {
    why = "neither a Windows (PE) nor a Linux (ELF) executable";
    return false;
  }
  if (!ReadPeFileInfo(data, size, info.pe, why)) return false;
  // Set only on success.
  info.isPe = true;
  info.imageEnd = info.pe.imageEnd;
  return true;
}

// Needs a successful read first: a default info would be described as "ELF32 machine 0".
std::string DescribeExecutable(const ExecutableInfo& info) {
  if (info.isPe) return info.pe.pe32Plus ? "PE32+" : "PE32";
  return std::string(info.elf.elf64 ? "ELF64 " : "ELF32 ") + ElfMachineName(info.elf.machine);
}
