// The self-archive over arbitrary bytes, read the way the launcher and
// launcher-pack read it: the bytes as a ZIP archive on their own, and as a
// whole executable image whose overlay is opened. Every entry the central
// directory lists is read, and so is every name the launcher asks for.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "config/zip_archive.h"
#include "fuzz_check.h"

namespace {

const char* const kLauncherEntries[] = {"config/cg.txt", "config/main1.png", "config/style.png",
                                        "config/logo.png", "config/1_n.png"};

void ReadEveryEntry(const ZipArchive& archive) {
  // ReadEntry finds the first entry of a name, so that is the one to compare.
  std::map<std::string, ZipEntryInfo> first;
  for (const ZipEntryInfo& info : archive.ListEntries()) first.emplace(info.name, info);

  std::vector<uint8_t> bytes;
  for (const auto& [name, info] : first) {
    if (name.find('\0') != std::string::npos) continue;  // not a name a caller can ask for
    const EntryReadResult result = archive.ReadEntry(name.c_str(), bytes);
    FUZZ_CHECK(result != EntryReadResult::NotFound);
    if (result == EntryReadResult::Ok) {
      FUZZ_CHECK(bytes.size() == info.uncompressedSize);
      FUZZ_CHECK(bytes.size() <= ZipArchive::kMaxEntrySize);
    } else {
      FUZZ_CHECK(bytes.empty());
    }
  }
  for (const char* name : kLauncherEntries) {
    if (archive.ReadEntry(name, bytes) != EntryReadResult::Ok) FUZZ_CHECK(bytes.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZipArchive archive;
  if (archive.Open(data, size)) ReadEveryEntry(archive);

  LauncherConfig config;
  if (config.OpenArchiveImage(data, size) == LauncherConfig::ArchiveOpenResult::Ok) {
    ReadEveryEntry(config.Archive());
    std::vector<uint8_t> text;
    if (config.ReadArchiveEntry("config/cg.txt", text) &&
        config.LoadConfigData(reinterpret_cast<const char*>(text.data()), text.size())) {
      config.ParseConfig();
    }
  }
  return 0;
}
