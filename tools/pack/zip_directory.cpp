/*
 * Lists what a ZIP's central directory records about its entries, without touching the entries'
 * own data. It searches backwards for the end record, works out how far the archive is shifted
 * inside the block, then walks the headers from there. A walk that fails partway returns false but
 * leaves the entries read so far in the output.
 */
#include "zip_directory.h"

namespace {

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kMaxComment = 0xFFFF;

}  // namespace

bool ReadZipDirectory(const uint8_t* data, size_t size, std::vector<ZipDirectoryEntry>& entries) {
  entries.clear();
  if (size < kEndRecordSize) return false;
  // The trailing comment's length is a 16-bit field, so the search need go back no further than
  // 65535 bytes: for a 100000-byte block it stops at 34443.
  const size_t lowest = size - kEndRecordSize > kMaxComment ? size - kEndRecordSize - kMaxComment : 0;
  size_t end = size - kEndRecordSize;
  for (;; --end) {
    if (Read32(data + end) == 0x06054b50) break;
    if (end == lowest) return false;
  }
  const uint64_t count = Read16(data + end + 10);
  const uint64_t dirSize = Read32(data + end + 12);
  const uint64_t dirOffset = Read32(data + end + 16);
  if (dirOffset + dirSize > end) return false;
  // Bytes in front of the archive shift everything equally: a directory recorded at offset 100
  // with size 60, but an end record found at 937, gives 777.
  const uint64_t displacement = end - (dirOffset + dirSize);

  uint64_t pos = dirOffset + displacement;
  const uint64_t dirEnd = pos + dirSize;
  for (uint64_t i = 0; i < count; ++i) {
    if (pos + kCentralHeaderSize > dirEnd) return false;
    const uint8_t* h = data + pos;
    if (Read32(h) != 0x02014b50) return false;
    ZipDirectoryEntry e;
    e.method = static_cast<uint16_t>(Read16(h + 10));
    e.crc32 = Read32(h + 16);
    e.compressedSize = Read32(h + 20);
    e.uncompressedSize = Read32(h + 24);
    const uint64_t nameLength = Read16(h + 28);
    const uint64_t extraLength = Read16(h + 30);
    const uint64_t commentLength = Read16(h + 32);
    const uint64_t next = pos + kCentralHeaderSize + nameLength + extraLength + commentLength;
    // Checked before the name is copied, so a false length cannot read past the directory.
    if (next > dirEnd) return false;
    e.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLength);
    entries.push_back(std::move(e));
    pos = next;
  }
  return true;
}

std::string ZipMethodName(uint16_t method) {
  if (method == 0) return "stored";
  if (method == 8) return "deflate";
  return "method " + std::to_string(method);
}
