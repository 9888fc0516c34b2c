#include "config/overlay.h"

#include <algorithm>

namespace {

constexpr uint64_t kLfanewOffset = 0x3C;
constexpr uint64_t kFileHeaderSize = 20;  // after the 4-byte "PE\0\0"
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSizeOfRawDataOffset = 16;
constexpr uint64_t kPointerToRawDataOffset = 20;

// All offsets are computed in 64 bits so that no sum of 32-bit header fields
// can wrap, whatever the width of size_t.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) {
  // Subtracting after the first test cannot wrap, whereas offset + length could with 64-bit ELF
  // fields: 0xFFFFFFFFFFFFFFF0 + 0x20 would give 0x10 and pass.
  return offset <= size && length <= size - offset;
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const uint8_t* p) {
  // Each byte is made unsigned before the shift; as a promoted int, a p[3] of 0x80 or more would
  // reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Read64(const uint8_t* p) { return Read32(p) | (static_cast<uint64_t>(Read32(p + 4)) << 32); }

bool IsElf(const uint8_t* data, uint64_t size) {
  return data != nullptr && size >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' &&
         data[3] == 'F';
}

// The layout of the fields we read, per ELF class.
struct ElfFields {
  uint64_t headerSize;
  uint64_t phoff, shoff, phentsize, phnum, shentsize, shnum;  // header field offsets
  uint64_t phEntry, pOffset, pFilesz;                         // program header
  uint64_t shEntry, shType, shOffset, shSize;                 // section header
  bool wide;                                                  // 64-bit fields
};

// Filled by position, so the values must stay in the member order of ElfFields.
constexpr ElfFields kElf32{52, 0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30, 32, 4, 16, 40, 4, 16, 20, false};
constexpr ElfFields kElf64{64, 0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C, 56, 8, 32, 64, 4, 24, 32, true};
constexpr uint32_t kShtNobits = 8;

}  // namespace

ElfLayoutResult ReadElfLayout(const uint8_t* data, size_t size, ElfLayout& layout) {
  layout = ElfLayout{};
  const uint64_t total = size;
  if (!IsElf(data, total)) return ElfLayoutResult::NotElf;
  // IsElf vouches for four bytes only; the class and data encoding are bytes 4 and 5.
  if (total < 6) return ElfLayoutResult::HeaderCut;
  const ElfFields* fields = data[4] == 1 ? &kElf32 : data[4] == 2 ? &kElf64 : nullptr;
  if (!fields) return ElfLayoutResult::UnknownClass;
  if (data[5] != 1) return ElfLayoutResult::BigEndian;
  const ElfFields& l = *fields;
  if (total < l.headerSize) return ElfLayoutResult::HeaderCut;
  layout.elf64 = l.wide;
  layout.type = Read16(data + 16);
  layout.machine = Read16(data + 18);
  const auto word = [&](uint64_t at) { return l.wide ? Read64(data + at) : Read32(data + at); };

  // Starting at the header size makes an image without tables end right after its header.
  uint64_t end = l.headerSize;
  // A table of count entries of entry bytes at offset.
  const auto table = [&](uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t expected) {
    // An absent table passes whatever its offset and entry size say; the loops below then never
    // use that offset.
    if (count == 0) return ElfLayoutResult::Ok;
    if (entrySize != expected) return ElfLayoutResult::BadEntrySize;
    if (!Fits(offset, count * entrySize, total)) return ElfLayoutResult::TableOutside;
    end = std::max(end, offset + count * entrySize);
    return ElfLayoutResult::Ok;
  };
  const uint64_t phoff = word(l.phoff), phnum = Read16(data + l.phnum);
  const uint64_t shoff = word(l.shoff), shnum = Read16(data + l.shnum);
  ElfLayoutResult result = table(phoff, phnum, Read16(data + l.phentsize), l.phEntry);
  if (result == ElfLayoutResult::Ok) result = table(shoff, shnum, Read16(data + l.shentsize), l.shEntry);
  if (result != ElfLayoutResult::Ok) return result;

  // The table was checked as a whole above, so each entry can be read without another test.
  for (uint64_t i = 0; i < phnum; ++i) {
    const uint64_t entry = phoff + i * l.phEntry;
    const uint64_t offset = word(entry + l.pOffset), length = word(entry + l.pFilesz);
    if (!Fits(offset, length, total)) return ElfLayoutResult::PartOutside;
    end = std::max(end, offset + length);
  }
  for (uint64_t i = 0; i < shnum; ++i) {
    const uint64_t entry = shoff + i * l.shEntry;
    // The size of such a section describes memory, so counting it could refuse a valid image. The
    // type is four bytes in both classes, hence Read32 and not word.
    if (Read32(data + entry + l.shType) == kShtNobits) continue;
    const uint64_t offset = word(entry + l.shOffset), length = word(entry + l.shSize);
    if (!Fits(offset, length, total)) return ElfLayoutResult::PartOutside;
    end = std::max(end, offset + length);
  }
  // Set only on success; after a failure it stays 0, though type and machine may already be
  // filled.
  layout.end = end;
  return ElfLayoutResult::Ok;
}

uint64_t FindElfOverlayStart(const uint8_t* data, size_t size) {
  ElfLayout layout;
  return ReadElfLayout(data, size, layout) == ElfLayoutResult::Ok ? layout.end : size;
}

namespace {

// Where "PE\0\0" starts, when "MZ", e_lfanew and the signature with the
// file header after it all lie within the bytes.
bool FindPeHeader(const uint8_t* data, uint64_t total, uint64_t& pe) {
  if (data == nullptr || !Fits(0, kLfanewOffset + 4, total) || data[0] != 'M' || data[1] != 'Z') return false;
  pe = Read32(data + kLfanewOffset);
  return Fits(pe, 4 + kFileHeaderSize, total) && data[pe] == 'P' && data[pe + 1] == 'E' &&
         data[pe + 2] == 0 && data[pe + 3] == 0;
}

}  // namespace

bool ReadPeKind(const uint8_t* data, size_t size, PeKind& kind) {
  uint64_t pe = 0;
  // The optional header's magic follows the file header directly.
  if (!FindPeHeader(data, size, pe) || !Fits(pe + 4 + kFileHeaderSize, 2, size)) return false;
  kind.machine = Read16(data + pe + 4);
  kind.optionalMagic = Read16(data + pe + 4 + kFileHeaderSize);
  return true;
}

uint64_t FindOverlayStart(const uint8_t* data, size_t size) {
  const uint64_t total = size;
  if (IsElf(data, total)) return FindElfOverlayStart(data, size);
  uint64_t pe = 0;
  if (!FindPeHeader(data, total, pe)) return total;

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
