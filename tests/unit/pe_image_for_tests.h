// Synthetic PE images: just enough header for overlay location, no code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TestSection {
  uint32_t rawPointer;
  uint32_t rawSize;
};

struct TestPeLayout {
  bool pe32Plus = false;  // optional header of 240 bytes instead of 224
  uint32_t lfanew = 0x80;
  std::vector<TestSection> sections;
};

// Headers, then raw data for every section (a byte pattern); the image ends
// where the furthest section's raw data ends.
std::vector<uint8_t> BuildTestPeImage(const TestPeLayout& layout);

// Offsets inside an image built from `layout`.
size_t FileHeaderOffset(const TestPeLayout& layout);
size_t SectionHeaderOffset(const TestPeLayout& layout, size_t index);

void Put16(std::vector<uint8_t>& image, size_t offset, uint16_t value);
void Put32(std::vector<uint8_t>& image, size_t offset, uint32_t value);
