#pragma once
// The Linux launcher as launcher-pack reads it: is it an ELF executable we
// can brand (little-endian, 32- or 64-bit, an executable or a position-
// independent one), and where does its image end, which is where the skin
// archive goes. The end is the launcher's own rule (FindElfOverlayStart), so
// the tool appends exactly where the launcher will look.

#include <cstddef>
#include <cstdint>
#include <string>

struct ElfFileInfo {
  bool elf64 = false;
  uint16_t machine = 0;  // e_machine
  uint64_t imageEnd = 0;
};

// True when the bytes begin with the ELF magic, whatever follows.
bool LooksLikeElf(const uint8_t* data, size_t size);

// False with an operator-readable reason when the file is not an ELF
// executable the launcher can read its archive from.
bool ReadElfFileInfo(const uint8_t* data, size_t size, ElfFileInfo& info, std::string& why);

// "x86-64", "i386", "AArch64", ... or "machine N".
std::string ElfMachineName(uint16_t machine);
