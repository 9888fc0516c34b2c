#pragma once
// The steps of `pack` that do not touch the file system's final state, kept
// apart from the command so tests can drive them on bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "zip_writer.h"

// Zips every regular file below dir as "config/<relative path>", in sorted
// order. Files and folders whose name starts with '.' (editor and version
// control droppings) are left out and listed in skipped.
bool BuildSkinArchive(const std::string& dir, ZipWriter& zip, std::vector<std::string>& skipped,
                      std::string& why);

struct PackedImage {
  std::vector<uint8_t> bytes;
  uint64_t imageEnd = 0;       // where the archive starts
  uint64_t replacedBytes = 0;  // overlay of the input that was dropped
  bool droppedCertificate = false;
};

// The executable truncated at the end of its last section (dropping any
// earlier archive) followed by archive. A certificate table that lived in the
// dropped overlay is also unhooked from the header: it would no longer match.
// False with why when exe is not a PE file.
bool ComposePackedImage(const std::vector<uint8_t>& exe, const std::vector<uint8_t>& archive,
                        PackedImage& packed, std::string& why);

// Opens packed the way the launcher will and reads every entry back,
// comparing size and CRC-32 with what was written.
bool VerifyPackedImage(const std::vector<uint8_t>& packed,
                       const std::vector<ZipWrittenEntry>& entries, std::string& why);
