// `list`: what a packed executable carries, read with the launcher's own
// archive and configuration code, so that "list says fine" means the
// launcher will get that far too.

#include <algorithm>

#include "browser/engine_choice.h"
#include "build_image.h"
#include "cg_for_system.h"
#include "commands.h"
#include "config/launcher_config.h"
#include "config/launcher_icon.h"
#include "console_text.h"
#include "executable_file.h"
#include "file_io.h"
#include "login/login_plan.h"
#include "pe_resources.h"
#include "res/resource.h"
#include "zip_directory.h"

namespace {

constexpr const char kConfigEntry[] = "config/cg.txt";

// The reporter callback receives only the text, so the string it should fill is passed through
// this pointer. RunListCommand sets it just for loading and parsing.
thread_local std::string* g_messageSink = nullptr;
void CaptureMessage(const char* utf8Text) {
  // Each message replaces the one before, so the last one remains. The reporter stays registered
  // with the configuration after the sink is cleared, hence the null test.
  if (g_messageSink && utf8Text) *g_messageSink = utf8Text;
}

// Right-aligns a number in its column: "512" at width 9 gets six blanks in front. Longer text is
// returned whole, never cut.
std::string Padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Joins two readings of the same archive: names and sizes come from the launcher's own reader, the
// compression method from the tool's directory reader. They are matched by name, and an entry
// without a match shows "?". If a name occurs twice in the directory, the last one's method is
// shown.
void ListEntries(const LauncherConfig& config, const uint8_t* overlay, size_t overlaySize, std::string& out) {
  std::vector<ZipDirectoryEntry> directory;
  ReadZipDirectory(overlay, overlaySize, directory);
  out += "  method    packed      size  name\n";
  for (const ZipEntryInfo& e : config.Archive().ListEntries()) {
    std::string method = "?";
    for (const ZipDirectoryEntry& d : directory)
      if (d.name == e.name) method = ZipMethodName(d.method);
    // The size is tested before the subtraction because both are unsigned: a method name longer
    // than 7 would otherwise ask for an enormous run of blanks.
    out += "  " + method + std::string(method.size() < 7 ? 7 - method.size() : 0, ' ') + " " +
           Padded(std::to_string(e.compressedSize), 9) + " " + Padded(std::to_string(e.uncompressedSize), 9) +
           "  " + TerminalSafe(e.name) + "\n";
  }
}

// Collects the names to look for first, then returns those the archive lacks, in the same order.
// The configuration must already be parsed, since the button pictures come from the login window's
// plan.
std::vector<std::string> MissingPictures(const LauncherConfig& config) {
  std::vector<std::string> wanted = {"config/main1.png", "config/logo.png", "config/style.png"};
  const LoginPlan plan = PlanLoginWindow(config);
  for (const LoginControlPlan& control : plan.controls) {
    // When the plan shows no login window, its button pictures are not asked for; the three fixed
    // pictures are wanted either way.
    if (!plan.shown || control.kind != LoginControlKind::Button) continue;
    wanted.push_back(SkinEntryName(control.normalPicture));
    wanted.push_back(SkinEntryName(control.pressedPicture));
  }
  const std::vector<ZipEntryInfo> entries = config.Archive().ListEntries();
  std::vector<std::string> missing;
  for (const std::string& name : wanted) {
    // The names are compared exactly, so a difference in letter case counts as missing.
    const bool found = std::any_of(entries.begin(), entries.end(),
                                   [&name](const ZipEntryInfo& e) { return e.name == name; });
    if (!found) missing.push_back(name);
  }
  return missing;
}

// The pages' engine on Windows, as the launcher reads engine=.
std::string DescribeEngine(const std::string& value) {
  EngineSetting setting = EngineSetting::Auto;
  const bool readable = ParseEngineSetting(value, setting);
  std::string text;
  switch (setting) {
    case EngineSetting::Auto:
      text = "auto (WebView2 where its runtime is installed, else the system's web browser control)";
      break;
    case EngineSetting::WebView2:
      text = "webview2 (without WebView2's runtime the player gets a message, not the game)";
      break;
    case EngineSetting::System:
      text = "system (the system's web browser control always)";
      break;
  }
  return readable ? text : "\"" + DisplayGbk(value) + "\" is unknown: read as " + text;
}

void Summarise(const LauncherConfig& config, std::string& out) {
  const GlobalSettings& s = config.GetSettings();
  out += "configuration:\n";
  out += "  title:       " + DisplayGbk(s.title) + "\n";
  out += DescribeUpdateSettings(s);
  out += "  links:       " + std::to_string(config.GetLinks().size()) + "\n";
  out += "  pictures:    " + std::to_string(config.GetGamePics().size()) + "\n";
  out += "  buttons:     " + std::to_string(config.GetGameButtons().size()) + "\n";
  out += "  menus:       " + std::to_string(config.GetMenus().size()) + "\n";
  out += "  starts with: " +
         (SkipsLoginWindow(s) ? "game window at " + DisplayGbk(s.firstUrl) : std::string("login window")) +
         "\n";
  out += "  gameheader:  " + DisplayGbk(config.GetGameHeader()) + "\n";
  out += "  bridgeHosts: " + DisplayGbk(s.bridgeHosts) + "\n";
  out +=
      "  handOffHosts: " + (s.handOffHosts.empty() ? std::string("(any host)") : DisplayGbk(s.handOffHosts)) +
      "\n";
  out += "  browserMode: " +
         (s.browserMode == 0 ? std::string("0 (left as the player's system has it)")
                             : std::to_string(s.browserMode)) +
         "\n";
  out += "  gpuRendering: " + std::to_string(s.gpuRendering) + "\n";
  out += "  engine:      " + DescribeEngine(s.engine) + "\n";
}

// Authenticode: the security directory's table, wherever it lies (after the
// archive when the packed file was code-signed).
std::string DescribeCodeSignature(const std::vector<uint8_t>& image, const ExecutableInfo& exe) {
  // Linux executables carry no signature inside the file.
  if (!exe.isPe) return std::string();
  const PeFileInfo& pe = exe.pe;
  if (pe.certificateSize == 0) return "code signature: none (Windows warns players about the download)\n";
  // The offset is tested first, so the subtraction cannot wrap, as adding offset and size could.
  // In a file of 1000 bytes, a table at 900 with size 200 is damaged, because only 100 bytes are
  // left.
  if (pe.certificateOffset > image.size() || pe.certificateSize > image.size() - pe.certificateOffset)
    return "code signature: damaged (the certificate table runs past the end of the file)\n";
  const std::string signer = AuthenticodeSigner(image.data() + pe.certificateOffset, pe.certificateSize);
  return "code signature: present (Authenticode), signed by " +
         (signer.empty() ? std::string("an unreadable signer") : TerminalSafe(signer)) + "\n";
}

// Whose icon the executable shows, and the sizes of a Windows one.
std::string DescribeIcon(const std::vector<uint8_t>& image, const ExecutableInfo& exe,
                         const LauncherConfig& config) {
  const std::vector<ZipEntryInfo> entries = config.Archive().ListEntries();
  const bool packed = std::any_of(entries.begin(), entries.end(),
                                  [](const ZipEntryInfo& e) { return e.name == kLauncherIconEntry; });
  std::string sizes;
  ResourceNode root;
  std::vector<IconGroupPicture> group;
  std::string why;
  if (exe.isPe && ReadResourceTree(image, root, why) && ReadIconGroup(root, IDR_MAINFRAME, group))
    for (const IconGroupPicture& p : group) sizes += (sizes.empty() ? "" : ", ") + std::to_string(p.width);
  const std::string resource = sizes.empty() ? "" : " (the executable's icon: " + sizes + " pixels)";
  if (packed) return std::string("icon:        ") + kLauncherIconEntry + resource + "\n";
  if (exe.isPe && ResourcesAreBranded(image))
    return "icon:        an earlier pack's, not in this archive" + resource + "\n";
  return "icon:        the launcher's own" + resource + "\n";
}

}  // namespace

int RunListCommand(const std::string& exePath, CommandOutput& output) {
  const std::string prefix = "launcher-pack list: " + exePath + ": ";
  std::vector<uint8_t> image;
  std::string why;
  if (!ReadFileBytes(exePath, image, why)) {
    output.err += prefix + why + "\n";
    return kExitCannotRun;
  }
  ExecutableInfo exe;
  if (!ReadExecutableInfo(image.data(), image.size(), exe, why)) {
    output.err += prefix + why + ": nothing is appended to it\n";
    return kExitProblems;
  }

  LauncherConfig config;
  switch (config.OpenArchiveImage(image.data(), image.size())) {
    case LauncherConfig::ArchiveOpenResult::Ok:
      break;
    case LauncherConfig::ArchiveOpenResult::NothingAppended:
      output.err += prefix +
                    "nothing is appended: the launcher stops with "
                    "\"没有附加配置文件,请打包配置文件\" (no configuration appended; pack one)\n";
      return kExitProblems;
    case LauncherConfig::ArchiveOpenResult::NotZip:
      output.err += prefix + "the " + std::to_string(image.size() - exe.imageEnd) +
                    " bytes after the executable are not a ZIP archive: the launcher stops with "
                    "\"OpenZip失败\" (opening the ZIP failed)\n";
      return kExitProblems;
  }

  output.out += exePath + ": " + std::to_string(exe.imageEnd) + " bytes of executable (" +
                DescribeExecutable(exe) + "), " + std::to_string(image.size() - exe.imageEnd) +
                " bytes appended\n";
  ListEntries(config, image.data() + exe.imageEnd, image.size() - exe.imageEnd, output.out);

  std::vector<uint8_t> text;
  switch (config.Archive().ReadEntry(kConfigEntry, text)) {
    case EntryReadResult::Ok:
      break;
    case EntryReadResult::NotFound:
      output.err += prefix + std::string(kConfigEntry) +
                    " is missing: the launcher stops with "
                    "\"读取ini文件失败\" (could not read the ini file)\n";
      return kExitProblems;
    case EntryReadResult::Damaged:
      output.err += prefix + std::string(kConfigEntry) + " is damaged in the archive\n";
      return kExitProblems;
  }
  std::string launcherMessage;
  config.SetFailureReporter(&CaptureMessage);
  g_messageSink = &launcherMessage;
  const bool loaded = config.LoadConfigData(reinterpret_cast<const char*>(text.data()), text.size());
  const bool parsed = loaded && config.ParseConfig();
  g_messageSink = nullptr;
  if (!loaded) {
    output.err += prefix + std::string(kConfigEntry) + " cannot be loaded: the launcher stops with \"" +
                  launcherMessage + "\" (loading the ini file failed)\n";
    return kExitProblems;
  }
  if (!parsed) {
    output.err += prefix + std::string(kConfigEntry) +
                  ": linkCount is missing or below 1: the launcher ends at start-up without any "
                  "message (run `launcher-pack check` on the skin folder)\n";
    return kExitProblems;
  }
  Summarise(config, output.out);
  output.out += DescribeIcon(image, exe, config);
  const std::vector<std::string> setAside = SetAsideLines(text);
  if (!setAside.empty()) {
    output.out += "  set aside by pack for this " + std::string(exe.isPe ? "Windows" : "Linux") +
                  " build (per-system keys resolved):\n";
    for (const std::string& line : setAside) output.out += "    " + DisplayGbk(line) + "\n";
  }
  output.out += DescribeCodeSignature(image, exe);
  for (const std::string& name : MissingPictures(config))
    output.out += "warning: " + name +
                  " is missing: the launcher shows \"读取图片失败\" when it "
                  "needs it\n";
  return kExitOk;
}
