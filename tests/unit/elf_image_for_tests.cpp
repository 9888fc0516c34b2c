/*
 * Builds a small ELF image in memory from a layout that gives the place of each part.
 * BuildTestElfImage first works out where the furthest part ends, fills that many bytes with a
 * pattern, and then writes the header fields and table entries over it through Put. Fields that
 * are not written keep pattern bytes, so a reader under test must not expect zeros there.
 */
#include "elf_image_for_tests.h"

#include <algorithm>

namespace {

// Writes the low bytes of value, least significant first, and grows the image if needed: 0x1234 in
// two bytes becomes 0x34, 0x12.
void Put(std::vector<uint8_t>& image, uint64_t at, uint64_t value, int bytes) {
  if (image.size() < at + bytes) image.resize(at + bytes, 0);
  for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint64_t ElfShoffField(bool wide) { return wide ? 0x28 : 0x20; }
uint64_t ElfShentsizeField(bool wide) { return wide ? 0x3A : 0x2E; }

std::vector<uint8_t> BuildTestElfImage(const TestElfLayout& l) {
  const int word = l.wide ? 8 : 4;
  const uint64_t headerSize = l.wide ? 64 : 52;
  const uint64_t phEntry = l.wide ? 56 : 32;
  const uint64_t shEntry = l.wide ? 64 : 40;
  uint64_t end = headerSize;
  // A table counts up to its last entry: two 64-bit program headers at offset 64 end at 64 + 56 *
  // 2 = 176.
  if (!l.segments.empty()) end = std::max(end, l.phoff + phEntry * l.segments.size());
  if (!l.sections.empty()) end = std::max(end, l.shoff + shEntry * l.sections.size());
  for (const TestElfRange& r : l.segments) end = std::max(end, r.offset + r.size);
  for (const TestElfRange& r : l.sections)
    if (r.type != 8) end = std::max(end, r.offset + r.size);

  std::vector<uint8_t> image(end);
  // The pattern runs from 0x40 to 0x7C and repeats every 61 bytes, so it never holds a zero.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0x40 + i % 61);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(l.wide ? 2 : 1), 1, 1, 0};
  std::copy(std::begin(ident), std::end(ident), image.begin());
  Put(image, 16, l.type, 2);
  Put(image, 18, l.machine, 2);
  Put(image, l.wide ? 0x20 : 0x1C, l.segments.empty() ? 0 : l.phoff, word);
  Put(image, ElfShoffField(l.wide), l.sections.empty() ? 0 : l.shoff, word);
  Put(image, l.wide ? 0x36 : 0x2A, phEntry, 2);
  Put(image, l.wide ? 0x38 : 0x2C, l.segments.size(), 2);
  Put(image, ElfShentsizeField(l.wide), shEntry, 2);
  Put(image, l.wide ? 0x3C : 0x30, l.sections.size(), 2);
  for (size_t i = 0; i < l.segments.size(); ++i) {
    const uint64_t at = l.phoff + i * phEntry;
    Put(image, at, 1, 4);  // PT_LOAD
    Put(image, at + (l.wide ? 8 : 4), l.segments[i].offset, word);
    Put(image, at + (l.wide ? 32 : 16), l.segments[i].size, word);
  }
  for (size_t i = 0; i < l.sections.size(); ++i) {
    const uint64_t at = l.shoff + i * shEntry;
    Put(image, at + 4, l.sections[i].type, 4);
    Put(image, at + (l.wide ? 24 : 16), l.sections[i].offset, word);
    Put(image, at + (l.wide ? 32 : 20), l.sections[i].size, word);
  }
  return image;
}
