#include "packing.h"

#include <zlib.h>

#include "config/launcher_config.h"
#include "file_io.h"
#include "pe_file.h"

namespace {

bool HasHiddenComponent(const std::string& relative) {
  size_t start = 0;
  while (start < relative.size()) {
    if (relative[start] == '.') return true;
    const size_t slash = relative.find('/', start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return false;
}

uint32_t Crc32Of(const std::vector<uint8_t>& data) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

}  // namespace

bool BuildSkinArchive(const std::string& dir, ZipWriter& zip, std::vector<std::string>& skipped,
                      std::string& why) {
  std::vector<std::string> files;
  if (!ListFilesRecursive(dir, files, why)) return false;
  for (const std::string& relative : files) {
    if (HasHiddenComponent(relative)) {
      skipped.push_back(relative);
      continue;
    }
    std::vector<uint8_t> data;
    std::string readError;
    if (!ReadFileBytes(JoinPath(dir, relative), data, readError)) {
      why = JoinPath(dir, relative) + ": " + readError;
      return false;
    }
    if (!zip.AddEntry("config/" + relative, data)) {
      why = JoinPath(dir, relative) + ": cannot be added to the archive (larger than 4 GiB?)";
      return false;
    }
  }
  if (!zip.Finish()) {
    why = "the archive would need ZIP64 (more than 65534 files or 4 GiB)";
    return false;
  }
  return true;
}

bool ComposePackedImage(const std::vector<uint8_t>& exe, const std::vector<uint8_t>& archive,
                        PackedImage& packed, std::string& why) {
  PeFileInfo info;
  if (!ReadPeFileInfo(exe.data(), exe.size(), info, why)) return false;
  packed = PackedImage{};
  packed.imageEnd = info.imageEnd;
  packed.replacedBytes = exe.size() - info.imageEnd;
  packed.bytes.reserve(info.imageEnd + archive.size());
  packed.bytes.assign(exe.begin(), exe.begin() + static_cast<std::ptrdiff_t>(info.imageEnd));
  packed.bytes.insert(packed.bytes.end(), archive.begin(), archive.end());
  if (info.certificateSize != 0 && info.certificateOffset >= info.imageEnd) {
    // The signature sat in the overlay we just dropped; a directory entry
    // pointing into our archive would make signature tools read garbage.
    for (int i = 0; i < 8; ++i) packed.bytes[info.certificateDirectoryOffset + i] = 0;
    packed.droppedCertificate = true;
  }
  return true;
}

bool VerifyPackedImage(const std::vector<uint8_t>& packed,
                       const std::vector<ZipWrittenEntry>& entries, std::string& why) {
  LauncherConfig config;
  switch (config.OpenArchiveImage(packed.data(), packed.size())) {
    case LauncherConfig::ArchiveOpenResult::Ok:
      break;
    case LauncherConfig::ArchiveOpenResult::NothingAppended:
      why = "the launcher would find nothing appended (is the executable truncated?)";
      return false;
    case LauncherConfig::ArchiveOpenResult::NotZip:
      why = "the launcher would not find a ZIP archive after the executable";
      return false;
  }
  if (config.Archive().ListEntries().size() != entries.size()) {
    why = "the launcher would see a different number of entries";
    return false;
  }
  for (const ZipWrittenEntry& e : entries) {
    std::vector<uint8_t> data;
    if (config.Archive().ReadEntry(e.name.c_str(), data) != EntryReadResult::Ok) {
      why = "the launcher could not read " + e.name + " back";
      return false;
    }
    if (data.size() != e.uncompressedSize || Crc32Of(data) != e.crc32) {
      why = e.name + " reads back different from what was written";
      return false;
    }
  }
  return true;
}
