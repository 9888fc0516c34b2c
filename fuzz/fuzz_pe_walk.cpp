// An executable as launcher-pack reads it before packing, listing or
// signing: the PE walk, the code signature's table, and packing a small
// archive onto it, with and without an icon (the resource tree read and
// written back). Besides the sanitizers' findings: an accepted file keeps
// its image inside the file, and once packed, the launcher's own reader
// finds the archive again and reads every entry back, and the icon written
// is the icon read.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "build_image.h"
#include "fuzz_check.h"
#include "packing.h"
#include "pe_file.h"
#include "pe_resources.h"
#include "zip_writer.h"

namespace {

struct SmallArchive {
  std::vector<uint8_t> bytes;
  std::vector<ZipWrittenEntry> entries;
  SmallArchive() {
    ZipWriter zip;
    const char text[] = "[global]\r\nlinkCount=1\r\n";
    zip.AddEntry("config/cg.txt", std::vector<uint8_t>(text, text + sizeof text - 1));
    zip.Finish();
    bytes = zip.Bytes();
    entries = zip.Entries();
  }
};

struct SmallIcon {
  std::vector<IconPicture> pictures;
  SmallIcon() {
    std::vector<uint8_t> png;
    std::string why;
    EncodePng(Canvas(256, 256, Rgba{200, 20, 20, 255}), png);
    MakeIconPictures(png, pictures, why);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SmallArchive archive;
  PeFileInfo info;
  std::string why;
  if (!ReadPeFileInfo(data, size, info, why)) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(info.imageEnd <= size);
  if (info.certificateDirectoryOffset != 0) FUZZ_CHECK(info.certificateDirectoryOffset + 8 <= info.imageEnd);
  if (info.certificateSize != 0 && info.certificateOffset <= size &&
      info.certificateSize <= size - info.certificateOffset)
    AuthenticodeSigner(data + info.certificateOffset, info.certificateSize);

  const std::vector<uint8_t> exe(data, data + size);
  PackedImage packed;
  FUZZ_CHECK(ComposePackedImage(exe, archive.bytes, packed, why));
  FUZZ_CHECK(packed.bytes.size() == info.imageEnd + archive.bytes.size());
  if (!VerifyPackedImage(packed.bytes, archive.entries, why)) {
    std::fprintf(stderr, "packed but unreadable: %s\n", why.c_str());
    FUZZ_CHECK(false);
  }

  static const SmallIcon icon;
  PackedImage branded;
  if (ComposePackedImage(exe, archive.bytes, branded, why, &icon.pictures)) {
    FUZZ_CHECK(VerifyPackedImage(branded.bytes, archive.entries, why));
    const std::vector<uint8_t> image(branded.bytes.begin(), branded.bytes.begin() + branded.imageEnd);
    ResourceNode root;
    std::vector<IconGroupPicture> group;
    FUZZ_CHECK(ReadResourceTree(image, root, why) && ReadIconGroup(root, 128, group));
    FUZZ_CHECK(group.size() == icon.pictures.size());
  }
  return 0;
}
