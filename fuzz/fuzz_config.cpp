// The configuration built from arbitrary cg.txt text, as start-up builds it
// (LoadConfigData, then ParseConfig). Besides the sanitizers' findings, the
// records must keep the promises the windows rely on: every text within its
// field's width, one record per counted section (counts clamped), and
// nothing at all when linkCount is missing.
#include <cstddef>
#include <cstdint>

#include "config/config_layout.h"
#include "config/launcher_config.h"
#include "fuzz_check.h"

namespace {

template <class Record>
void CheckTextWidths(const Record& record, const RecordLayout<Record>& layout) {
  for (size_t i = 0; i < layout.textCount; ++i) {
    const TextMember<Record>& field = layout.texts[i];
    FUZZ_CHECK((record.*field.member).size() < field.width);
  }
}

template <class Record>
void CheckSections(const std::vector<Record>& records, int32_t count, const RecordLayout<Record>& layout) {
  FUZZ_CHECK(records.size() == static_cast<size_t>(ClampSectionCount(count)));
  for (const Record& record : records) CheckTextWidths(record, layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LauncherConfig config;
  if (!config.LoadConfigData(reinterpret_cast<const char*>(data), size)) return 0;
  const bool parsed = config.ParseConfig();

  FUZZ_CHECK(config.GetGameHeader().size() < kGameHeaderWidth);
  CheckTextWidths(config.GetSettings(), kGlobalLayout);
  FUZZ_CHECK(parsed == (config.GetLinkCount() >= 1));
  if (!parsed) {
    FUZZ_CHECK(config.GetLinks().empty() && config.GetMenus().empty() && config.GetGamePics().empty() &&
               config.GetGameButtons().empty());
    return 0;
  }
  CheckSections(config.GetLinks(), config.GetLinkCount(), kLinkLayout);
  CheckSections(config.GetMenus(), config.GetInt(kGlobalSection, kMenuCountKey, 0), kMenuLayout);
  CheckSections(config.GetGamePics(), config.GetInt(kGlobalSection, kPicCountKey, 0), kGamePicLayout);
  CheckSections(config.GetGameButtons(), config.GetInt(kGlobalSection, kGameButtonCountKey, 0),
                kGameButtonLayout);
  return 0;
}
