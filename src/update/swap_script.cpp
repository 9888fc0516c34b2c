#include "update/swap_script.h"

#include <utility>

#include "update/update_leftovers.h"

namespace {

const char kLineEnd[] = "\r\n";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string EscapeScriptPath(const std::string& path, LeadBytePredicate isLead) {
  std::string out;
  out.reserve(path.size() + 8);
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    out += c;
    if (isLead(static_cast<unsigned char>(c))) {
      // A lead byte that ends the path has no trail byte and is copied alone.
      if (i + 1 < path.size()) {
        out += path[++i];
      }
    } else if (c == '\\' || c == '%') {
      out += c;
    }
  }
  return out;
}

std::string BuildSwapScript(const SwapScriptPaths& paths, LeadBytePredicate isLead) {
  // The separator is added already doubled, after escaping: folder C: and name a.exe give
  // C:\\a.exe.
  const std::string folder = EscapeScriptPath(paths.folder, isLead) + "\\\\";
  const std::string name = Quoted(EscapeScriptPath(paths.exeName, isLead));
  const std::string exe = Quoted(folder + EscapeScriptPath(paths.exeName, isLead));
  const std::string download = Quoted(folder + EscapeScriptPath(paths.downloadName, isLead));
  const std::string backup = Quoted(folder + kUpdateBackupName);
  const std::string wait = "ping 127.0.0.1 -n 2 -w 1000 > nul";

  // The first line carries its own @ because echo is still on there. The count rises after each
  // failed rename and is tested before the wait, so 15 failures mean 14 waits between them.
  const std::string lines[] = {
      "@" + wait + " ",
      "@echo off",
      "set tries=0",
      ":rename_old",
      "rename " + exe + " " + Quoted(kUpdateBackupName),
      "if not exist " + exe + " goto place_new",
      "set /a tries+=1",
      "if %tries% geq " + std::to_string(kSwapRenameTries) + " goto give_up",
      wait,
      "goto rename_old",
      ":place_new",
      "rename " + download + " " + name,
      "if exist " + exe + " goto start",
      "rename " + backup + " " + name,
      "del " + download,
      ":start",
      exe,
      "goto :eof",
      ":give_up",
      "del " + download,
  };
  std::string script;
  for (const std::string& line : lines) script += line + kLineEnd;
  return script;
}

std::string SwapScriptPath(const std::string& currentDir) { return currentDir + "\\" + kUpdateScriptName; }

namespace {

// path in the script's code page, or its short form there; false when
// neither can be written.
bool SpellWithShortForm(const std::string& path, const ScriptSpelling& spelling, std::string& out) {
  if (spelling.encode(path, out)) return true;
  std::string shortForm;
  return spelling.shortPath && spelling.shortPath(path, shortForm) && spelling.encode(shortForm, out);
}

}  // namespace

bool SpellSwapScriptPaths(const std::string& exePath, const std::string& downloadPath,
                          const ScriptSpelling& spelling, LeadBytePredicate isLead, SwapScriptPaths& out) {
  // Calling an empty std::function would throw, so a missing encode is refused here; a missing
  // shortPath only rules out the fallback.
  if (!spelling.encode) return false;
  const size_t slash = FindLastBackslash(exePath, isLead);
  if (slash == std::string::npos) return false;
  // Filled locally, so a failure halfway leaves out untouched.
  SwapScriptPaths spelled;
  if (!SpellWithShortForm(exePath.substr(0, slash), spelling, spelled.folder)) return false;
  if (!spelling.encode(exePath.substr(slash + 1), spelled.exeName)) return false;
  // The download exists, so it may go by its short name; only the name part
  // is taken, since it lies in the executable's folder.
  const std::string downloadName = PathFileName(downloadPath, isLead);
  if (!spelling.encode(downloadName, spelled.downloadName)) {
    std::string shortForm;
    // The short form is still in the system code page, so isLead can split it before encoding.
    if (!spelling.shortPath || !spelling.shortPath(downloadPath, shortForm) ||
        !spelling.encode(PathFileName(shortForm, isLead), spelled.downloadName)) {
      return false;
    }
  }
  out = std::move(spelled);
  return true;
}

std::string DownloadPlaceForSwap(const std::string& exePath, const std::string& downloadPath,
                                 LeadBytePredicate isLead) {
  const std::string exeFolder = PathFolder(exePath, isLead);
  if (SameFolderName(exeFolder, PathFolder(downloadPath, isLead), isLead)) return std::string();
  return exeFolder + "\\" + PathFileName(downloadPath, isLead);
}
