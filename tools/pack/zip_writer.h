#pragma once
// Builds a ZIP archive in memory, for appending to a launcher executable.
//
// The output is deliberately boring so that any reader (minizip in the
// launcher, the operator's own unzip) takes it: no ZIP64, no data
// descriptors, no extra fields, one fixed DOS timestamp so that packing the
// same folder twice gives the same bytes. Each entry is deflated (raw deflate,
// zlib level 9) or stored when deflating would not make it smaller.

#include <cstdint>
#include <string>
#include <vector>

enum class ZipMethod : uint16_t { Stored = 0, Deflated = 8 };

struct ZipWrittenEntry {
  std::string name;
  ZipMethod method;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};

class ZipWriter {
 public:
  // 1980-01-01 00:00:00, the earliest DOS date: nothing about the packing
  // machine's clock ends up in the archive.
  static constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
  static constexpr uint16_t kDosTime = 0;

  // Appends one entry; names use "/" and must be unique (the caller's job).
  // False when the entry would need ZIP64 (4 GiB) or deflate fails.
  bool AddEntry(const std::string& name, const std::vector<uint8_t>& data);

  // Writes the central directory and the end record; the archive is then
  // complete in Bytes(). False when there are too many entries for a
  // classic archive or it has grown past 4 GiB.
  bool Finish();

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  const std::vector<ZipWrittenEntry>& Entries() const { return m_entries; }

 private:
  std::vector<uint8_t> m_bytes;
  std::vector<ZipWrittenEntry> m_entries;
  std::vector<uint32_t> m_localOffsets;
  bool m_finished = false;
};

// Raw deflate (no zlib header) at level 9; false on a zlib failure.
bool DeflateRaw(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
