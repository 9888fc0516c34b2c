// cg.txt text through `check`: the tool's own line scan and the findings it
// builds on the launcher's configuration. Besides the sanitizers' findings,
// the scan must hold exactly what the launcher's reader holds for the same
// bytes (the table test's comparison, on any input), and every finding must
// point at a line the file has. What pack writes into each client keeps the
// file's lines: a resolution for either system and a conversion from UTF-8
// give as many lines as the input, and a resolved key reads as its line.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cg_agreement.h"
#include "config/config_layout.h"
#include "fuzz_check.h"
#include "skin_check_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> text(data, data + size);
  CgScan scan;
  ScanCgText(text, scan);
  LauncherConfig config;
  if (!config.LoadConfigData(reinterpret_cast<const char*>(data), size)) return 0;
  const std::string difference = ScanDisagreement(scan, config);
  if (!difference.empty()) std::fprintf(stderr, "scan and launcher differ: %s\n", difference.c_str());
  FUZZ_CHECK(difference.empty());
  for (const CgLine& line : scan.entries) FUZZ_CHECK(line.line >= 1 && line.line <= scan.lineCount);

  for (ClientSystem system : {ClientSystem::Windows, ClientSystem::Linux}) {
    const SystemConfigText resolved = ResolveSystemKeys(text, system);
    CgScan after;
    ScanCgText(resolved.text, after);
    FUZZ_CHECK(after.lineCount == scan.lineCount);
    for (const ResolvedSystemKey& key : resolved.resolved) {
      const CgLine* plain = after.Find(kGlobalSection, key.key);
      FUZZ_CHECK(plain && plain->line >= key.line);
    }
  }
  GbkConversion conversion;
  if (LooksLikeUtf8Text(text) && ConvertConfigToGbk(text, conversion)) {
    CgScan converted;
    ScanCgText(conversion.text, converted);
    FUZZ_CHECK(converted.lineCount == scan.lineCount);
  }

  CheckReport report;
  SkinCheckContext ctx(report);
  ctx.configPath = "cg.txt";
  ctx.configBytes = text;
  ctx.haveConfig = true;
  LoadConfigText(ctx);
  CheckConfigLines(ctx);
  if (ctx.loaded) CheckConfigModel(ctx);
  if (ctx.parsed) CheckLayout(ctx);
  for (const Diagnostic& d : report.diagnostics) FUZZ_CHECK(d.line >= 0 && d.line <= scan.lineCount);
  return 0;
}
