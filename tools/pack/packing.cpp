#include "packing.h"

#include <zlib.h>

#include <string_view>

#include "config/launcher_config.h"
#include "executable_file.h"
#include "file_io.h"
#include "pe_resources.h"
#include "res/resource.h"
#include "skin_check.h"

namespace {

constexpr char kPemBegin[] = "-----BEGIN ";
constexpr char kPemDashes[] = "-----";
// A BEGIN line longer than this is no PEM header anyone wrote.
constexpr size_t kMaxPemLabel = 64;

uint32_t Crc32Of(const std::vector<uint8_t>& data) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

}  // namespace

bool IsHiddenSkinPath(const std::string& relative) {
  size_t start = 0;
  while (start < relative.size()) {
    if (relative[start] == '.') return true;
    const size_t slash = relative.find('/', start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return false;
}

std::string PrivateKeyMarker(const std::vector<uint8_t>& data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  for (size_t at = text.find(kPemBegin); at != std::string_view::npos; at = text.find(kPemBegin, at + 1)) {
    const size_t labelStart = at + sizeof(kPemBegin) - 1;
    const size_t close = text.find(kPemDashes, labelStart);
    if (close == std::string_view::npos) break;
    const std::string_view label = text.substr(labelStart, close - labelStart);
    if (label.size() <= kMaxPemLabel && label.find_first_of("\r\n") == std::string_view::npos &&
        label.find("PRIVATE KEY") != std::string_view::npos)
      return std::string(text.substr(at, close + sizeof(kPemDashes) - 1 - at));
  }
  return std::string();
}

std::string PrivateKeyRefusal(const std::string& marker) {
  return "holds a private key (" + marker +
         "): packed, it would go to every player; keep keys out of the skin folder";
}

std::string LinkRefusal(const std::string& dir, const std::string& relative) {
  const LinkTarget target = ReadLinkTarget(dir, relative);
  std::string what = target.written.empty() ? "is a link (a reparse point)"
                                            : "is a symbolic link to \"" + target.written + "\"";
  if (!target.exists)
    what += ", which leads nowhere";
  else
    what += target.insideDir ? " (inside the skin folder)" : ", outside the skin folder";
  return what +
         ": launcher-pack packs no links, so that nothing from outside the skin folder ends up "
         "in the archive by mistake; copy what it points to into the folder instead";
}

bool BuildSkinArchive(const std::string& dir, ZipWriter& zip, std::vector<std::string>& skipped,
                      std::string& why, const std::vector<uint8_t>* config) {
  std::vector<std::string> files;
  std::vector<std::string> links;
  if (!ListFilesRecursive(dir, files, why, &links)) return false;
  for (const std::string& relative : links) {
    if (IsHiddenSkinPath(relative)) {
      skipped.push_back(relative);
      continue;
    }
    why = JoinPath(dir, relative) + ": " + LinkRefusal(dir, relative);
    return false;
  }
  for (const std::string& relative : files) {
    if (IsHiddenSkinPath(relative)) {
      skipped.push_back(relative);
      continue;
    }
    std::vector<uint8_t> data;
    std::string readError;
    if (!ReadFileBytes(JoinPath(dir, relative), data, readError)) {
      why = JoinPath(dir, relative) + ": " + readError;
      return false;
    }
    const std::string keyMarker = PrivateKeyMarker(data);
    if (!keyMarker.empty()) {
      why = JoinPath(dir, relative) + ": " + PrivateKeyRefusal(keyMarker);
      return false;
    }
    if (config && relative == kSkinConfigFile) data = *config;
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
                        PackedImage& packed, std::string& why, const std::vector<IconPicture>* icon) {
  ExecutableInfo exeInfo;
  if (!ReadExecutableInfo(exe.data(), exe.size(), exeInfo, why)) return false;
  const PeFileInfo& info = exeInfo.pe;
  packed = PackedImage{};
  packed.replacedBytes = exe.size() - exeInfo.imageEnd;
  std::vector<uint8_t>& image = packed.bytes;
  image.reserve(exeInfo.imageEnd + archive.size());
  image.assign(exe.begin(), exe.begin() + static_cast<std::ptrdiff_t>(exeInfo.imageEnd));
  const bool newIcon = icon && exeInfo.isPe;
  // The signature sat in the overlay we just dropped, or covers an image
  // whose resources change now; a directory entry pointing into our archive
  // would make signature tools read garbage.
  if (exeInfo.isPe && info.certificateSize != 0 && (newIcon || info.certificateOffset >= info.imageEnd)) {
    for (int i = 0; i < 8; ++i) image[info.certificateDirectoryOffset + i] = 0;
    packed.droppedCertificate = true;
  }
  if (newIcon) {
    if (!ReplaceIconResources(image, *icon, IDR_MAINFRAME, why)) return false;
    packed.iconWritten = true;
  }
  packed.imageEnd = image.size();
  image.insert(image.end(), archive.begin(), archive.end());
  return true;
}

bool VerifyPackedImage(const std::vector<uint8_t>& packed, const std::vector<ZipWrittenEntry>& entries,
                       std::string& why) {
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
