// Location of the bytes appended to an executable (its overlay): a PE image
// (the Windows launcher) or an ELF one (the Linux launcher).
#pragma once

#include <cstddef>
#include <cstdint>

// File offset at which the bytes appended after the last section of a PE
// image begin: PointerToRawData + SizeOfRawData of the last entry of the
// section table (the last entry, not the one that ends furthest; packers
// append after the table's last section).
//
// Works for PE32 and PE32+: the section table is found through the file
// header's SizeOfOptionalHeader (224 for PE32, 240 for PE32+).
//
// The bytes are untrusted. Anything that does not add up yields `size`,
// meaning "nothing appended", and nothing outside [data, data + size) is
// read: a missing "MZ" or "PE\0\0" signature, e_lfanew or the section table
// beyond the end, zero sections, or a last section whose raw data does not
// end inside the file (including a 32-bit pointer + size that wraps).
//
// An ELF image (little-endian, 32- or 64-bit) is handled by
// FindElfOverlayStart instead.
uint64_t FindOverlayStart(const uint8_t* data, size_t size);

// The machine a PE image is for (IMAGE_FILE_HEADER.Machine: 0x14C i386,
// 0x8664 AMD64) and its optional header's magic (0x10B PE32, 0x20B PE32+).
// False, with nothing read outside the block, unless "MZ", an e_lfanew inside
// it, "PE\0\0" and both fields are there.
struct PeKind {
  uint16_t machine = 0;
  uint16_t optionalMagic = 0;
};
bool ReadPeKind(const uint8_t* data, size_t size, PeKind& kind);

// File offset at which the bytes appended to a little-endian ELF image (32-
// or 64-bit) begin: the end of whatever of the image lies furthest into the
// file - the ELF header, the program header table, every segment's file
// bytes, the section header table and every section's bytes (but those of
// sections that occupy no file space, SHT_NOBITS).
//
// Untrusted bytes again: anything that does not add up (no "\x7FELF", an
// unknown class, big-endian data, a table entry size that is not the
// standard one, a table, segment or section reaching beyond the file) yields
// `size`, "nothing appended", and nothing outside the block is read.
uint64_t FindElfOverlayStart(const uint8_t* data, size_t size);

// The same walk with its verdict, for tools that must say why an ELF file is
// refused: FindElfOverlayStart is `end` when the result is Ok, else `size`.
enum class ElfLayoutResult {
  Ok,
  NotElf,        // no "\x7FELF"
  UnknownClass,  // neither ELFCLASS32 nor ELFCLASS64
  BigEndian,     // not ELFDATA2LSB
  HeaderCut,     // the file ends inside the ELF header
  BadEntrySize,  // a table's entry size is not the standard one
  TableOutside,  // the program or section header table reaches past the end
  PartOutside,   // a segment's or section's bytes reach past the end
};
struct ElfLayout {
  bool elf64 = false;
  uint16_t type = 0;     // e_type: 2 executable, 3 shared object (PIE)
  uint16_t machine = 0;  // e_machine
  uint64_t end = 0;      // where the image ends (valid when Ok)
};
ElfLayoutResult ReadElfLayout(const uint8_t* data, size_t size, ElfLayout& layout);
