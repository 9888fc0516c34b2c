#include "config/overlay.h"

namespace {

constexpr uint64_t kLfanewOffset = 0x3C;
constexpr uint64_t kFileHeaderSize = 20;   // after the 4-byte "PE\0\0"
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSizeOfRawDataOffset = 16;
constexpr uint64_t kPointerToRawDataOffset = 20;

// All offsets are computed in 64 bits so that no sum of 32-bit header fields
// can wrap, whatever the width of size_t.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

uint64_t FindOverlayStart(const uint8_t* data, size_t size) {
  const uint64_t total = size;
  if (data == nullptr || !Fits(0, kLfanewOffset + 4, total) || data[0] != 'M' || data[1] != 'Z') {
    return total;
  }

  const uint64_t pe = Read32(data + kLfanewOffset);
  if (!Fits(pe, 4 + kFileHeaderSize, total) || data[pe] != 'P' || data[pe + 1] != 'E' ||
      data[pe + 2] != 0 || data[pe + 3] != 0) {
    return total;
  }

  const uint8_t* fileHeader = data + pe + 4;
  const uint64_t sectionCount = Read16(fileHeader + 2);
  const uint64_t optionalHeaderSize = Read16(fileHeader + 16);
  if (sectionCount == 0) {
    return total;
  }

  const uint64_t lastHeader =
      pe + 4 + kFileHeaderSize + optionalHeaderSize + kSectionHeaderSize * (sectionCount - 1);
  if (!Fits(lastHeader, kSectionHeaderSize, total)) {
    return total;
  }

  const uint64_t rawSize = Read32(data + lastHeader + kSizeOfRawDataOffset);
  const uint64_t rawPointer = Read32(data + lastHeader + kPointerToRawDataOffset);
  const uint64_t end = rawPointer + rawSize;
  return end <= total ? end : total;
}
