#pragma once
// The launcher executables launcher-pack brands: the Windows launcher.exe
// (PE32 or PE32+) and the Linux launcher (ELF, 32- or 64-bit). Both carry
// their skin the same way, appended after the image; only the way to find
// the image's end differs (pe_file.h, elf_file.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "elf_file.h"
#include "pe_file.h"

struct ExecutableInfo {
  bool isPe = false;
  uint64_t imageEnd = 0;  // where an archive goes
  PeFileInfo pe;          // PE only: the certificate table that packing drops
  ElfFileInfo elf;        // ELF only
};

// Reads either kind, by its magic; false with an operator-readable reason.
bool ReadExecutableInfo(const uint8_t* data, size_t size, ExecutableInfo& info, std::string& why);

// "PE32", "PE32+", "ELF64 x86-64", ...
std::string DescribeExecutable(const ExecutableInfo& info);
