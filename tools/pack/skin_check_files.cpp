// Findings about what pack would put into the archive beyond the pictures:
// links, which could carry a file from anywhere on the operator's machine
// into it, and private keys, which would go to every player. Both are
// refusals: pack --force does not override them. Hidden files are not
// packed and not looked at.

#include "file_io.h"
#include "packing.h"
#include "skin_check_internal.h"

void CheckPackableFiles(SkinCheckContext& ctx) {
  for (const std::string& relative : ctx.links) {
    if (!IsHiddenSkinPath(relative))
      ctx.report.AddRefusal(ctx.PathOf(relative), LinkRefusal(ctx.dir, relative));
  }
  for (const std::string& relative : ctx.files) {
    if (IsHiddenSkinPath(relative)) continue;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadFileBytes(ctx.PathOf(relative), bytes, why)) continue;  // pack reports it
    const std::string marker = PrivateKeyMarker(bytes);
    if (!marker.empty()) ctx.report.AddRefusal(ctx.PathOf(relative), PrivateKeyRefusal(marker));
  }
}
