/*
 * Builds a byte image with PE headers and patterned section data from a TestPeLayout.
 * BuildTestPeImage fixes the buffer's size first, then writes the DOS fields, file header, section
 * headers and raw data into it. The offset functions work from the same layout, so a caller can
 * find a field again and overwrite it with Put16 or Put32.
 */
#include "pe_image_for_tests.h"

#include <algorithm>

namespace {

size_t OptionalHeaderSize(const TestPeLayout& layout) { return layout.pe32Plus ? 240 : 224; }

}  // namespace

// Low byte first; the image must already reach offset + 1.
void Put16(std::vector<uint8_t>& image, size_t offset, uint16_t value) {
  image[offset] = static_cast<uint8_t>(value);
  image[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& image, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

size_t FileHeaderOffset(const TestPeLayout& layout) { return size_t{layout.lfanew} + 4; }

size_t SectionHeaderOffset(const TestPeLayout& layout, size_t index) {
  // With lfanew 0x80 and the 224-byte optional header, section 0 is at 128 + 4 + 20 + 224 = 376.
  return FileHeaderOffset(layout) + 20 + OptionalHeaderSize(layout) + 40 * index;
}

std::vector<uint8_t> BuildTestPeImage(const TestPeLayout& layout) {
  size_t size = SectionHeaderOffset(layout, layout.sections.size());
  for (const TestSection& s : layout.sections) {
    // Sections may come in any order of raw data, hence the maximum.
    size = std::max(size, size_t{s.rawPointer} + s.rawSize);
  }
  std::vector<uint8_t> image(size, 0);

  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, layout.lfanew);
  // The signature's two closing zero bytes come from the zero fill.
  image[layout.lfanew] = 'P';
  image[layout.lfanew + 1] = 'E';

  const size_t fileHeader = FileHeaderOffset(layout);
  Put16(image, fileHeader, layout.pe32Plus ? 0x8664 : 0x014C);
  Put16(image, fileHeader + 2, static_cast<uint16_t>(layout.sections.size()));
  Put16(image, fileHeader + 16, static_cast<uint16_t>(OptionalHeaderSize(layout)));
  Put16(image, fileHeader + 20, layout.pe32Plus ? 0x20B : 0x10B);  // optional header magic

  for (size_t i = 0; i < layout.sections.size(); ++i) {
    const TestSection& s = layout.sections[i];
    const size_t header = SectionHeaderOffset(layout, i);
    image[header] = '.';
    image[header + 1] = static_cast<uint8_t>('a' + i);
    Put32(image, header + 8, s.rawSize);                               // VirtualSize
    Put32(image, header + 12, 0x1000 * static_cast<uint32_t>(i + 1));  // VirtualAddress
    Put32(image, header + 16, s.rawSize);
    Put32(image, header + 20, s.rawPointer);
    for (uint32_t b = 0; b < s.rawSize; ++b) {
      image[s.rawPointer + b] = static_cast<uint8_t>(0xC0 + i);
    }
  }
  return image;
}
