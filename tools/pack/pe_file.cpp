#include "pe_file.h"

#include <string>

#include "config/overlay.h"

namespace {

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t kMagicPe32 = 0x10b;
constexpr uint32_t kMagicPe32Plus = 0x20b;
constexpr uint32_t kSecurityDirectory = 4;

}  // namespace

bool ReadPeFileInfo(const uint8_t* data, size_t size, PeFileInfo& info, std::string& why) {
  info = PeFileInfo{};
  if (size < 64 || data[0] != 'M' || data[1] != 'Z') {
    why = "no MZ header: not a Windows executable";
    return false;
  }
  const uint64_t nt = Read32(data + 0x3C);
  // Signature (4) + file header (20) + the optional header's magic (2).
  if (nt + 26 > size) {
    why = "the NT header offset points past the end of the file";
    return false;
  }
  if (Read32(data + nt) != 0x00004550) {
    why = "no PE signature: an MZ file, but not a PE executable";
    return false;
  }
  const uint32_t sections = Read16(data + nt + 6);
  const uint32_t optionalSize = Read16(data + nt + 20);
  const uint64_t optional = nt + 24;
  const uint32_t magic = Read16(data + optional);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
    why = "unknown optional header (neither PE32 nor PE32+)";
    return false;
  }
  info.pe32Plus = magic == kMagicPe32Plus;
  if (sections == 0) {
    why = "the executable has no sections";
    return false;
  }
  if (optional + optionalSize + 40ull * sections > size) {
    why = "the section table runs past the end of the file (truncated executable?)";
    return false;
  }

  // Data directory count and the security entry sit at different offsets in
  // the two optional header layouts; only read them when the header is long
  // enough to hold them.
  const uint64_t countField = info.pe32Plus ? 108 : 92;
  const uint64_t firstDirectory = countField + 4;
  const uint64_t securityEntry = firstDirectory + 8 * kSecurityDirectory;
  if (optionalSize >= securityEntry + 8 && Read32(data + optional + countField) > kSecurityDirectory) {
    info.certificateDirectoryOffset = optional + securityEntry;
    info.certificateOffset = Read32(data + optional + securityEntry);
    info.certificateSize = Read32(data + optional + securityEntry + 4);
  }

  info.imageEnd = FindOverlayStart(data, size);
  const uint64_t table = optional + optionalSize;
  if (info.imageEnd == size) {
    // FindOverlayStart also answers "size" for a last section that ends past
    // the file; appending there would put our archive where the launcher
    // expects section data.
    const uint8_t* last = data + table + 40ull * (sections - 1);
    if (uint64_t(Read32(last + 20)) + Read32(last + 16) > size) {
      why = "the last section runs past the end of the file (truncated executable?)";
      return false;
    }
  }
  // The launcher looks for its archive right after the last section of the
  // table. Packing cuts the file there, so everything the executable needs
  // must lie before that point: the headers and every section's data.
  const uint64_t headersEnd = table + 40ull * sections;
  if (info.imageEnd < headersEnd) {
    why = "the last section in the section table ends at byte " + std::to_string(info.imageEnd) +
          ", inside the headers, where the launcher would look for its archive (damaged executable?)";
    return false;
  }
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* header = data + table + 40ull * i;
    const uint64_t rawSize = Read32(header + 16), rawEnd = rawSize + Read32(header + 20);
    if (rawSize != 0 && rawEnd > info.imageEnd) {
      why = "section " + std::to_string(i + 1) + " of the section table ends at byte " +
            std::to_string(rawEnd) + ", after the last one, which ends at " + std::to_string(info.imageEnd) +
            ": the launcher looks for its archive there, and packing would overwrite that section";
      return false;
    }
  }
  return true;
}
