#pragma once
// What launcher-pack needs to know about the executable it brands: is it a
// PE file at all, where does its image end (where an archive goes), and does
// it carry an Authenticode certificate that packing will drop.

#include <cstddef>
#include <cstdint>
#include <string>

struct PeFileInfo {
  bool pe32Plus = false;
  uint64_t imageEnd = 0;                    // first byte after the last section's raw data
  uint32_t certificateOffset = 0;           // a file offset (not an RVA) for this directory
  uint32_t certificateSize = 0;             // 0 when the file is not signed
  uint64_t certificateDirectoryOffset = 0;  // file offset of that directory entry
};

// Validates the DOS and NT headers (MZ, e_lfanew in range, "PE\0\0", a PE32 or
// PE32+ optional header, at least one section, section table inside the file)
// and fills info. On false, why holds an operator-readable reason.
bool ReadPeFileInfo(const uint8_t* data, size_t size, PeFileInfo& info, std::string& why);
