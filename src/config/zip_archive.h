// Read-only ZIP archive over a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class EntryReadResult { Ok, NotFound, Damaged };

struct ZipEntryInfo {
  std::string name;
  uint64_t compressedSize;
  uint64_t uncompressedSize;
};

// Reads a ZIP archive in place with minizip through a file-function table
// over the caller's bytes; nothing is copied, so the bytes must outlive the
// archive (for the launcher they are a read-only mapping of its own file that
// lives until the process ends).
//
// The archive may have other bytes in front of it: minizip takes the
// end-of-central-directory record nearest the end of the block and shifts
// every stored offset by the distance between where the central directory
// ends and where that record actually is. Of two archives back to back only
// the second is therefore seen.
//
// Reading moves minizip's "current entry", so ReadEntry and ListEntries are
// logically const but must not run concurrently on one object.
class ZipArchive {
 public:
  // Entries claiming more than this are refused, so that a hostile archive
  // cannot make us allocate gigabytes.
  static constexpr uint64_t kMaxEntrySize = 256ull * 1024 * 1024;

  ZipArchive();
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;

  // Closes any archive opened before. False: the bytes are not a readable ZIP.
  bool Open(const uint8_t* data, size_t size);
  bool IsOpen() const;

  // One entry by exact, case-sensitive name, decompressed whole into `out`
  // (replaced). Damaged: CRC-32 mismatch, decompression error, fewer bytes
  // than declared, a declared size above kMaxEntrySize, encryption or an
  // unsupported compression method. `out` is empty unless the result is Ok.
  EntryReadResult ReadEntry(const char* name, std::vector<uint8_t>& out) const;

  // Every entry of the central directory, in its order.
  std::vector<ZipEntryInfo> ListEntries() const;

  // The bytes read from the block since Open, through minizip's file
  // functions: what opening and reading cost, whatever lies in front.
  uint64_t BytesRead() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
