#include "update/swap_script.h"

#include "app/update_leftovers.h"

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
      if (i + 1 < path.size()) {
        out += path[++i];
      }
    } else if (c == '\\' || c == '%') {
      out += c;
    }
  }
  return out;
}

std::string BuildSwapScript(const std::string& exePath, const std::string& downloadPath,
                            LeadBytePredicate isLead) {
  const std::string exe = Quoted(EscapeScriptPath(exePath, isLead));
  const std::string name = Quoted(EscapeScriptPath(PathFileName(exePath, isLead), isLead));
  const std::string download = Quoted(EscapeScriptPath(downloadPath, isLead));

  std::string script;
  script += "@ping 127.0.0.1 -n 2 -w 1000 > nul ";
  script += kLineEnd;
  script += "rename " + exe + " " + Quoted(kUpdateBackupName) + kLineEnd;
  script += "rename  " + download + " " + name + kLineEnd;
  script += exe + kLineEnd;
  return script;
}

std::string SwapScriptPath(const std::string& currentDir) {
  return currentDir + "\\" + kUpdateScriptName;
}

namespace {

// The folder part of path (without the last '\'), or "" when there is none.
std::string FolderOf(const std::string& path, LeadBytePredicate isLead) {
  const size_t slash = FindLastBackslash(path, isLead);
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool SameFolder(const std::string& a, const std::string& b, LeadBytePredicate isLead) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (isLead(x)) {
      // A double-byte character: both bytes as they are.
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

}  // namespace

std::string DownloadPlaceForSwap(const std::string& exePath, const std::string& downloadPath,
                                 LeadBytePredicate isLead) {
  const std::string exeFolder = FolderOf(exePath, isLead);
  if (SameFolder(exeFolder, FolderOf(downloadPath, isLead), isLead)) return std::string();
  return exeFolder + "\\" + PathFileName(downloadPath, isLead);
}
