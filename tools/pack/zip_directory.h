#pragma once
// A reading of a ZIP central directory for display only (`list` shows each
// entry's compression method, which the launcher's reader does not report).
// It finds the archive the way the launcher's reader does: the end record
// nearest the end of the block, offsets shifted by the distance between where
// the directory should end and where the end record is. What the launcher
// can actually read is still decided by its own reader; this is a label.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZipDirectoryEntry {
  std::string name;
  uint16_t method = 0;  // 0 stored, 8 deflated, anything else: unreadable by the launcher
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
};

bool ReadZipDirectory(const uint8_t* data, size_t size, std::vector<ZipDirectoryEntry>& entries);

// "stored", "deflate" or "method N".
std::string ZipMethodName(uint16_t method);
