#pragma once
// Shared state of the three halves of `check`: the configuration model
// (skin_check_model.cpp), the line-level findings (skin_check_lines.cpp) and
// the pictures (skin_check_images.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "cg_for_system.h"
#include "cg_scan.h"
#include "config/launcher_config.h"
#include "diagnostics.h"
#include "login/login_plan.h"

struct SkinCheckContext {
  explicit SkinCheckContext(CheckReport& r) : report(r) {}

  std::string dir;
  std::string configPath;          // dir/cg.txt as shown in findings
  std::vector<std::string> files;  // every file below dir, relative, "/"-separated
  std::vector<std::string> links;  // every link below dir (not followed), the same way
  bool haveConfig = false;         // cg.txt exists and was read
  // A UTF-8 byte-order mark at the start, as the launcher meets it. When it
  // hides a header, configBytes, scan and config below hold the text without
  // the mark: the mark's own finding says what it costs, and everything else
  // is judged on the text as it reads once the mark is gone, so the findings
  // further down are not hidden behind it.
  struct {
    bool present = false;
    bool hidesHeader = false;
    std::string hiddenSection;   // lower case
    bool launcherStarts = true;  // with the mark, linkCount still counts a link
  } mark;
  // cg.txt written in UTF-8: pack converts it to GBK, so configBytes and
  // everything read from them hold the text as it will be packed (byte
  // lengths of fields included). A conversion that fails leaves the bytes as
  // written.
  struct {
    bool utf8 = false;       // the file as written is UTF-8 beyond ASCII
    bool converted = false;  // and every character had a GBK form
    bool droppedMark = false;
    GbkConversion failure;
  } encoding;
  std::vector<uint8_t> configBytes;
  CgScan scan;
  LauncherConfig config;
  bool loaded = false;          // the launcher's INI reader took the text
  bool parsed = false;          // ParseConfig succeeded (linkCount >= 1)
  std::string launcherMessage;  // what the launcher would have shown, if anything
  CheckReport& report;

  // Line of the key that the launcher uses, else of the section's header,
  // else 0 (no line to point at).
  int LineOf(const std::string& section, const std::string& key) const;
  std::string PathOf(const std::string& relative) const;

  void ConfigFinding(Severity s, int line, const std::string& message) {
    report.Add(s, configPath, line, message);
  }
  bool UsesLoginWindow() const { return !SkipsLoginWindow(config.GetSettings()); }
};

// Reads ctx.configBytes (cg.txt as read from the folder) into the scan, the
// mark and the launcher's configuration, as the launcher would load it.
void LoadConfigText(SkinCheckContext& ctx);
void CheckConfigLines(SkinCheckContext& ctx);
void CheckConfigModel(SkinCheckContext& ctx);
// server, updateKey, versionUrl, exeUrl and version (skin_check_update.cpp).
void CheckUpdateSettings(SkinCheckContext& ctx);
void CheckImages(SkinCheckContext& ctx);
// firstUrl and bridgeHosts as the script bridge's origin rule reads them,
// and handOffHosts as the hand-off reads it (skin_check_bridge.cpp).
void CheckScriptBridge(SkinCheckContext& ctx);
// Links and private keys, which pack refuses even with --force
// (skin_check_files.cpp).
void CheckPackableFiles(SkinCheckContext& ctx);
// Buttons outside their window, overlapping buttons, a title that runs into
// the buttons (preview_check.cpp); needs the parsed configuration.
void CheckLayout(SkinCheckContext& ctx);

// "linkCount", "[link3]" and the like, quoted for messages.
std::string Quoted(const std::string& text);
// A configuration value made readable for a message (GBK shown as UTF-8).
std::string ShowValue(const std::string& value);
// The kind of a section as the launcher reads it: "global" stays "global",
// "link12" gives "link", "gamepic3" gives "gamepic" (lower case throughout).
// Names no lookup ever forms ("link0", "link012", unknown names) give "".
std::string SectionKind(const std::string& lowerSection);
// "[gamePic3]" from a section prefix and a number.
std::string SectionName(const char* prefix, long number);
