// `check`'s share of the preview: the layout problems that the preview
// pictures make visible, as warnings on the cg.txt line to edit.

#include <algorithm>
#include <map>

#include "file_io.h"
#include "png_probe.h"
#include "preview_scene.h"
#include "skin_check_internal.h"

void CheckLayout(SkinCheckContext& ctx) {
  std::map<std::string, PngProbe> probes;
  const PictureSize sizes = [&ctx, &probes](const std::string& name, Size& size) {
    auto it = probes.find(name);
    if (it == probes.end()) {
      PngProbe probe;
      std::vector<uint8_t> bytes;
      std::string why;
      // Names are case-sensitive in the archive, so only an exact match counts.
      if (std::find(ctx.files.begin(), ctx.files.end(), name) != ctx.files.end() &&
          ReadFileBytes(ctx.PathOf(name), bytes, why))
        ProbePng(bytes, probe);
      it = probes.emplace(name, probe).first;
    }
    if (!it->second.decodes) return false;
    size = Size{it->second.width, it->second.height};
    return true;
  };
  for (const LayoutFinding& finding : FindLayoutProblems(ctx.config, sizes))
    ctx.ConfigFinding(Severity::Warning, ctx.LineOf(finding.section, finding.key), finding.message);
}
