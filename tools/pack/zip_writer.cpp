/*
 * Builds the archive in one growing byte buffer. AddEntry appends a local header and its payload,
 * and keeps the entry's sizes, CRC and offset; Finish repeats those in the central directory and
 * closes with the end record. Finish therefore comes last, and once it has succeeded AddEntry
 * refuses more.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <limits>

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;  // 2.0: deflate
constexpr uint32_t kMaxClassic = std::numeric_limits<uint32_t>::max();

// ZIP fields are little-endian; shifting gives the low byte first whatever the host's byte order,
// so 0x0102 is written as 02 01.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

}  // namespace

bool DeflateRaw(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream zs{};
  // Negative window bits: raw deflate, as ZIP entries carry no zlib header.
  if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound is the worst case for this stream's settings, which lets a single deflate call
  // with Z_FINISH complete without an output loop.
  out.resize(deflateBound(&zs, static_cast<uLong>(in.size())));
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  deflateEnd(&zs);
  // Anything but Z_STREAM_END means the stream was not completed, so the output would not be a
  // whole entry.
  if (rc != Z_STREAM_END) return false;
  out.resize(produced);
  return true;
}

bool ZipWriter::AddEntry(const std::string& name, const std::vector<uint8_t>& data) {
  if (m_finished || name.empty() || name.size() > 0xFFFF) return false;
  // uInt in the zlib calls and the 32-bit size fields both stop here.
  if (data.size() >= kMaxClassic) return false;

  ZipWrittenEntry e;
  e.name = name;
  e.uncompressedSize = static_cast<uint32_t>(data.size());
  // The CRC covers the original bytes, not the payload, so it is the same for stored and deflated
  // entries.
  e.crc32 = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));

  std::vector<uint8_t> deflated;
  if (!DeflateRaw(data, deflated)) return false;
  // A tie is stored. Empty data also lands here, since even an empty deflate stream takes two
  // bytes, and so its payload is zero bytes long.
  const bool store = deflated.size() >= data.size();
  e.method = store ? ZipMethod::Stored : ZipMethod::Deflated;
  const std::vector<uint8_t>& payload = store ? data : deflated;
  e.compressedSize = static_cast<uint32_t>(payload.size());

  const uint64_t offset = m_bytes.size();
  // 30 is the fixed part of a local header. Testing before the first write means a refused entry
  // leaves the archive unchanged, and the offset kept below fits 32 bits.
  if (offset + 30 + name.size() + payload.size() >= kMaxClassic) return false;

  Put32(m_bytes, kLocalSignature);
  Put16(m_bytes, kVersionNeeded);
  Put16(m_bytes, 0);  // flags: no encryption, no data descriptor
  Put16(m_bytes, static_cast<uint16_t>(e.method));
  Put16(m_bytes, kDosTime);
  Put16(m_bytes, kDosDate);
  Put32(m_bytes, e.crc32);
  Put32(m_bytes, e.compressedSize);
  Put32(m_bytes, e.uncompressedSize);
  Put16(m_bytes, static_cast<uint16_t>(name.size()));
  Put16(m_bytes, 0);  // extra field length
  PutBytes(m_bytes, name.data(), name.size());
  PutBytes(m_bytes, payload.data(), payload.size());

  m_entries.push_back(e);
  // Kept in step with m_entries: Finish pairs the two by index.
  m_localOffsets.push_back(static_cast<uint32_t>(offset));
  return true;
}

bool ZipWriter::Finish() {
  if (m_finished) return true;
  // A count of 0xFFFF is the ZIP64 marker, so a classic archive stops at 65534 entries.
  if (m_entries.size() >= 0xFFFF) return false;

  const uint64_t centralStart = m_bytes.size();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const ZipWrittenEntry& e = m_entries[i];
    Put32(m_bytes, kCentralSignature);
    Put16(m_bytes, kVersionNeeded);  // made by: MS-DOS, 2.0
    Put16(m_bytes, kVersionNeeded);
    Put16(m_bytes, 0);
    Put16(m_bytes, static_cast<uint16_t>(e.method));
    Put16(m_bytes, kDosTime);
    Put16(m_bytes, kDosDate);
    Put32(m_bytes, e.crc32);
    Put32(m_bytes, e.compressedSize);
    Put32(m_bytes, e.uncompressedSize);
    Put16(m_bytes, static_cast<uint16_t>(e.name.size()));
    Put16(m_bytes, 0);  // extra field length
    Put16(m_bytes, 0);  // comment length
    Put16(m_bytes, 0);  // disk number start
    Put16(m_bytes, 0);  // internal attributes
    Put32(m_bytes, 0);  // external attributes
    Put32(m_bytes, m_localOffsets[i]);
    PutBytes(m_bytes, e.name.data(), e.name.size());
  }
  // Measured before the end record is appended, so it covers the central headers alone.
  const uint64_t centralSize = m_bytes.size() - centralStart;
  if (m_bytes.size() + 22 >= kMaxClassic) return false;

  const uint16_t count = static_cast<uint16_t>(m_entries.size());
  Put32(m_bytes, kEndSignature);
  Put16(m_bytes, 0);  // this disk
  Put16(m_bytes, 0);  // disk with the central directory
  Put16(m_bytes, count);
  Put16(m_bytes, count);
  Put32(m_bytes, static_cast<uint32_t>(centralSize));
  // Counted from the start of this buffer; ReadZipDirectory makes up for anything placed in front
  // later.
  Put32(m_bytes, static_cast<uint32_t>(centralStart));
  Put16(m_bytes, 0);  // comment length
  m_finished = true;
  return true;
}
