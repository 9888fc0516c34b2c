// Minimal little-endian ELF images for tests: a header, a program header
// table, a section header table and the file bytes they describe, laid out
// where the test says.
#pragma once

#include <cstdint>
#include <vector>

struct TestElfRange {
  uint64_t offset;
  uint64_t size;
  uint32_t type = 1;  // sections: SHT_PROGBITS; 8 is SHT_NOBITS (no file bytes)
};

struct TestElfLayout {
  bool wide = true;       // ELFCLASS64; false: ELFCLASS32
  uint16_t type = 3;      // e_type: ET_DYN, as position-independent executables are
  uint16_t machine = 62;  // e_machine: x86-64
  uint64_t phoff = 0;
  std::vector<TestElfRange> segments;
  uint64_t shoff = 0;
  std::vector<TestElfRange> sections;
};

// The image ends where its furthest part (header, tables, the file bytes of
// segments and of sections that have any) ends; those bytes are a pattern.
std::vector<uint8_t> BuildTestElfImage(const TestElfLayout& layout);
// Header field offsets, for tests that damage them.
uint64_t ElfShoffField(bool wide);
uint64_t ElfShentsizeField(bool wide);
