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
