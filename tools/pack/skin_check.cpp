/*
 * Runs the whole check of a skin folder and gathers the findings in one report. One
 * SkinCheckContext is passed from step to step: the folder listing fills its files and links,
 * loading cg.txt sets haveConfig, loaded and parsed, and those flags decide which later checks
 * run. A folder that cannot be listed ends the check with false, whereas a missing or rejected
 * cg.txt is only a finding, and the picture and file checks still follow.
 */
#include "skin_check.h"

#include "console_text.h"
#include "file_io.h"
#include "skin_check_internal.h"

namespace {

// LauncherConfig reports through a plain function pointer; the check runs on
// one thread at a time per context, so a thread-local sink is enough.
thread_local std::string* g_launcherMessageSink = nullptr;

// Each message replaces the one before, so the sink ends up with the last. With no sink set, the
// message is dropped.
void CaptureLauncherMessage(const char* utf8Text) {
  if (g_launcherMessageSink && utf8Text) *g_launcherMessageSink = utf8Text;
}

void LoadConfiguration(SkinCheckContext& ctx) {
  std::string why;
  if (!ReadFileBytes(ctx.configPath, ctx.configBytes, why)) {
    std::string message;
    // An existing file that cannot be read is reported at once; the other two cases go on to the
    // config/cg.txt hint and share one finding.
    if (PathIsDirectory(ctx.configPath)) {
      message = "is a folder, not the configuration file";
    } else if (PathIsRegularFile(ctx.configPath)) {
      ctx.report.Add(Severity::Error, ctx.configPath, 0, "cannot be read: " + why);
      return;
    } else {
      message =
          "missing: the launcher stops at start-up with \"读取ini文件失败\" "
          "(could not read the ini file)";
    }
    if (PathIsRegularFile(JoinPath(ctx.dir, "config/cg.txt")))
      message +=
          "; there is a config/cg.txt: give the folder that holds cg.txt, the tool "
          "adds the config/ prefix itself";
    ctx.report.Add(Severity::Error, ctx.configPath, 0, message);
    return;
  }
  ctx.haveConfig = true;
  LoadConfigText(ctx);
}

}  // namespace

void LoadConfigText(SkinCheckContext& ctx) {
  if (LooksLikeUtf8Text(ctx.configBytes)) {
    ctx.encoding.utf8 = true;
    GbkConversion conversion;
    // The converted bytes replace the originals, so the scan and the loader below both work on
    // GBK. If conversion fails, the original bytes stay and the failure is kept for later
    // findings.
    if (ConvertConfigToGbk(ctx.configBytes, conversion)) {
      ctx.encoding.converted = true;
      ctx.encoding.droppedMark = conversion.droppedMark;
      ctx.configBytes = conversion.text;
    } else {
      ctx.encoding.failure = conversion;
    }
  }
  ScanCgText(ctx.configBytes, ctx.scan);
  // Copied out now because the second scan below writes to ctx.scan again.
  ctx.mark.present = ctx.scan.hasBom;
  ctx.mark.hidesHeader = ctx.scan.bomHidesHeader;
  ctx.mark.hiddenSection = ctx.scan.bomHiddenSection;
  if (ctx.mark.hidesHeader) {
    LauncherConfig asWritten;
    // A separate LauncherConfig tries the bytes with the mark still in place, to learn whether the
    // launcher would start with them. Only then are the mark's three bytes cut off, so that the
    // remaining checks can see the hidden section.
    ctx.mark.launcherStarts = asWritten.LoadConfigData(reinterpret_cast<const char*>(ctx.configBytes.data()),
                                                       ctx.configBytes.size()) &&
                              asWritten.ParseConfig();
    ctx.configBytes.erase(ctx.configBytes.begin(), ctx.configBytes.begin() + 3);
    ScanCgText(ctx.configBytes, ctx.scan);
  }

  ctx.config.SetFailureReporter(&CaptureLauncherMessage);
  // Set only around the load and parse, so the thread's pointer does not outlive ctx.
  g_launcherMessageSink = &ctx.launcherMessage;
  ctx.loaded = ctx.config.LoadConfigData(reinterpret_cast<const char*>(ctx.configBytes.data()),
                                         ctx.configBytes.size());
  if (ctx.loaded) ctx.parsed = ctx.config.ParseConfig();
  g_launcherMessageSink = nullptr;

  if (!ctx.loaded) {
    std::string message = "the launcher's INI reader rejects this file";
    if (!ctx.launcherMessage.empty())
      message += ": it stops at start-up with \"" + ctx.launcherMessage + "\"";
    ctx.ConfigFinding(Severity::Error, 0, message);
  }
}

// A key that is not written has no line of its own, so the finding points at its section instead.
int SkinCheckContext::LineOf(const std::string& section, const std::string& key) const {
  if (const CgLine* line = scan.Find(section, key)) return line->line;
  return scan.SectionLine(section);
}

std::string SkinCheckContext::PathOf(const std::string& relative) const { return JoinPath(dir, relative); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ShowValue(const std::string& value) { return Quoted(DisplayGbk(value)); }

std::string SectionName(const char* prefix, long number) {
  return "[" + std::string(prefix) + std::to_string(number) + "]";
}

bool CheckSkinFolder(const std::string& dir, CheckReport& report, std::string& why) {
  report = CheckReport{};
  if (!PathIsDirectory(dir)) {
    why = PathIsRegularFile(dir) ? dir + " is a file, not a skin folder" : dir + ": no such folder";
    return false;
  }
  SkinCheckContext ctx(report);
  ctx.dir = dir;
  ctx.configPath = JoinPath(dir, kSkinConfigFile);
  std::string listError;
  if (!ListFilesRecursive(dir, ctx.files, listError, &ctx.links)) {
    why = dir + ": cannot read the folder: " + listError;
    return false;
  }

  LoadConfiguration(ctx);
  if (ctx.haveConfig) {
    CheckConfigLines(ctx);
    if (ctx.loaded) CheckConfigModel(ctx);
  }
  CheckImages(ctx);
  CheckPackableFiles(ctx);
  if (ctx.parsed) CheckLayout(ctx);
  report.Sort(ctx.configPath);
  return true;
}
