#pragma once
// The steps of `pack` that do not touch the file system's final state, kept
// apart from the command so tests can drive them on bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "icon_images.h"
#include "zip_writer.h"

// Zips every regular file below dir as "config/<relative path>", in sorted
// order. Files and folders whose name starts with '.' (editor and version
// control droppings) are left out and listed in skipped. Refuses (false, with
// why) a link anywhere else in the folder and a file that holds a private
// key, whatever check said before: these are never packed. When config is
// given, it is what config/cg.txt holds instead of the folder's cg.txt (the
// text prepared for one client, cg_for_system.h).
bool BuildSkinArchive(const std::string& dir, ZipWriter& zip, std::vector<std::string>& skipped,
                      std::string& why, const std::vector<uint8_t>* config = nullptr);

// A path relative to the skin folder that pack leaves out: one of its
// components starts with '.'.
bool IsHiddenSkinPath(const std::string& relative);

// The BEGIN line of the first PEM block of a private key in data, e.g.
// "-----BEGIN EC PRIVATE KEY-----" (any BEGIN line naming "PRIVATE KEY":
// PKCS#8, encrypted, RSA, EC, OpenSSH); "" when there is none.
std::string PrivateKeyMarker(const std::vector<uint8_t>& data);

// Why pack refuses a file or a link of the skin folder: the text that
// follows "dir/relative: " in a finding or an error.
std::string PrivateKeyRefusal(const std::string& marker);
std::string LinkRefusal(const std::string& dir, const std::string& relative);

struct PackedImage {
  std::vector<uint8_t> bytes;
  uint64_t imageEnd = 0;       // where the archive starts
  uint64_t replacedBytes = 0;  // overlay of the input that was dropped
  bool droppedCertificate = false;
  bool iconWritten = false;  // the icon resource now holds the operator's icon
};

// The executable truncated at the end of its last section (dropping any
// earlier archive) followed by archive. A certificate table that lived in the
// dropped overlay is also unhooked from the header: it would no longer match.
// With icon, a Windows executable's icon resources are replaced by it first
// (pe_resources.h); any certificate table is unhooked then, as the signature
// covered the old image. A Linux executable is left as it is: its client
// reads the icon from the archive. False with why when exe is not a PE file
// or cannot take the icon.
bool ComposePackedImage(const std::vector<uint8_t>& exe, const std::vector<uint8_t>& archive,
                        PackedImage& packed, std::string& why,
                        const std::vector<IconPicture>* icon = nullptr);

// Opens packed the way the launcher will and reads every entry back,
// comparing size and CRC-32 with what was written.
bool VerifyPackedImage(const std::vector<uint8_t>& packed, const std::vector<ZipWrittenEntry>& entries,
                       std::string& why);
