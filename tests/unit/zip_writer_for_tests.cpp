/*
 * Writes ZIP archives in memory for the tests. BuildTestZip makes one pass that writes each
 * entry's local header and data while keeping the header values and offsets, then a second that
 * writes the central directory from what was kept, and closes with the end record. Since both
 * headers come from the same kept values, a false size or checksum appears alike in both. Sizes,
 * offsets and counts go into the plain 16 and 32 bit fields; there is no ZIP64 form for larger
 * ones.
 */
#include "zip_writer_for_tests.h"

#include <zlib.h>

namespace {

// Low byte first, as ZIP requires; bits above the sixteenth are dropped.
void Add16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 0x04034B50 is written as 50 4B 03 04, the "PK" signature.
void Add32(std::vector<uint8_t>& out, uint32_t v) {
  Add16(out, v & 0xFFFF);
  Add16(out, v >> 16);
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
  z_stream s{};
  // Negative window bits make zlib write bare deflate data without its own header and checksum,
  // which is the form a ZIP entry holds.
  deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case, so one call with Z_FINISH completes the stream; the surplus is cut
  // off afterwards.
  std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())));
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

struct Header {
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};

// The 24 bytes that local and central header have in common, from the flags to the extra field
// length. What comes before and after differs and is written by the caller.
void AddCommon(std::vector<uint8_t>& out, const Header& h, size_t nameLength) {
  Add16(out, h.flags);
  Add16(out, h.method);
  Add16(out, 0);       // time
  Add16(out, 0x0021);  // date: 1980-01-01
  Add32(out, h.crc);
  Add32(out, h.compressedSize);
  Add32(out, h.uncompressedSize);
  Add16(out, static_cast<uint32_t>(nameLength));
  Add16(out, 0);  // extra field length
}

}  // namespace

std::vector<uint8_t> ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Takes the first block by value and appends to that copy, so the caller's bytes stay as they are.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TestZip BuildTestZip(const std::vector<TestZipEntry>& entries) {
  TestZip zip;
  std::vector<Header> headers;
  std::vector<uint32_t> localOffsets;

  for (const TestZipEntry& e : entries) {
    const std::vector<uint8_t> stored = e.deflate ? RawDeflate(e.data) : e.data;
    Header h;
    h.flags = e.flags;
    // A false method changes the header alone; the data is still written as deflate says.
    h.method = e.method.value_or(e.deflate ? 8 : 0);
    // A ZIP checksum covers the uncompressed bytes, so it is taken from e.data and not from
    // stored.
    h.crc = e.crc.value_or(static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size()))));
    h.compressedSize = static_cast<uint32_t>(stored.size());
    h.uncompressedSize = e.uncompressedSize.value_or(static_cast<uint32_t>(e.data.size()));
    headers.push_back(h);

    // Taken before the header is written, since the directory has to point at the header's first
    // byte.
    localOffsets.push_back(static_cast<uint32_t>(zip.bytes.size()));
    Add32(zip.bytes, 0x04034B50);
    Add16(zip.bytes, 20);  // version needed
    AddCommon(zip.bytes, h, e.name.size());
    zip.bytes.insert(zip.bytes.end(), e.name.begin(), e.name.end());
    // Taken after the name: for a first entry called "a" that is 30 + 1 = 31.
    zip.dataOffsets.push_back(zip.bytes.size());
    zip.dataSizes.push_back(stored.size());
    zip.bytes.insert(zip.bytes.end(), stored.begin(), stored.end());
  }

  const uint32_t directoryOffset = static_cast<uint32_t>(zip.bytes.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Add32(zip.bytes, 0x02014B50);
    Add16(zip.bytes, 20);  // version made by
    Add16(zip.bytes, 20);  // version needed
    AddCommon(zip.bytes, headers[i], entries[i].name.size());
    Add16(zip.bytes, 0);  // comment length
    Add16(zip.bytes, 0);  // disk number
    Add16(zip.bytes, 0);  // internal attributes
    Add32(zip.bytes, 0);  // external attributes
    Add32(zip.bytes, localOffsets[i]);
    zip.bytes.insert(zip.bytes.end(), entries[i].name.begin(), entries[i].name.end());
  }
  // Measured before the end record is added, so it covers the directory entries alone.
  const uint32_t directorySize = static_cast<uint32_t>(zip.bytes.size()) - directoryOffset;

  Add32(zip.bytes, 0x06054B50);
  Add16(zip.bytes, 0);  // this disk
  Add16(zip.bytes, 0);  // disk of the central directory
  // Written twice: the entries on this disk and the entries in all, equal in an archive of one
  // part.
  Add16(zip.bytes, static_cast<uint32_t>(entries.size()));
  Add16(zip.bytes, static_cast<uint32_t>(entries.size()));
  Add32(zip.bytes, directorySize);
  Add32(zip.bytes, directoryOffset);
  Add16(zip.bytes, 0);  // comment length
  return zip;
}
