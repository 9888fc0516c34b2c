// A minimal ZIP writer for building test archives, including damaged ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TestZipEntry {
  TestZipEntry(std::string entryName, std::vector<uint8_t> entryData, bool deflated = false)
      : name(std::move(entryName)), data(std::move(entryData)), deflate(deflated) {}

  std::string name;
  std::vector<uint8_t> data;
  bool deflate = false;
  // Lies for damaged archives; written alike into the local and the central
  // header, so that the headers agree with each other.
  std::optional<uint32_t> crc;
  std::optional<uint32_t> uncompressedSize;
  std::optional<uint16_t> method;
  uint16_t flags = 0;
};

struct TestZip {
  std::vector<uint8_t> bytes;
  std::vector<size_t> dataOffsets;  // where each entry's (compressed) data starts
  std::vector<size_t> dataSizes;    // its compressed size
};

TestZip BuildTestZip(const std::vector<TestZipEntry>& entries);

std::vector<uint8_t> ToBytes(const std::string& text);
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b);
