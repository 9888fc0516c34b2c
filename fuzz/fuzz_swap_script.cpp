// The swap script built over an arbitrary folder, executable name and
// download name (the input holds them in this order, split at NUL bytes).
// Names as Windows can name them (no quote, no line break, no control byte,
// no '\' in a file name, no folder ending inside a double-byte character,
// three different non-empty file names) must give the script's lines, every
// quoted text one of the paths it means, intact and recoverable from its
// escaped form, the old executable renamed only to the backup name, and
// exactly one line that starts a program: the executable's path. Any other
// bytes must at least not upset the builder.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "update/dbcs_path.h"
#include "update/swap_script.h"

namespace {

bool IsWindowsPath(const std::string& path) {
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '"') return false;
  }
  return true;
}

// The inverse of EscapeScriptPath: a lead byte takes its trail byte along,
// "\\" and "%%" stand for one character each.
bool Unescape(const std::string& escaped, std::string& out) {
  out.clear();
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    out += c;
    if (IsGbkLeadByte(static_cast<unsigned char>(c))) {
      if (i + 1 < escaped.size()) out += escaped[++i];
    } else if (c == '\\' || c == '%') {
      if (i + 1 >= escaped.size() || escaped[i + 1] != c) return false;
      ++i;
    }
  }
  return true;
}

// The script's lines, each without its CR LF; false when the text does not
// end in a line end.
bool SplitLines(const std::string& text, std::vector<std::string>& lines) {
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return start == text.size();
}

// A line as the command interpreter reads it: the words outside quotes
// (blanks kept) and the texts inside them, unescaped.
struct ScriptLine {
  std::string outside;
  std::vector<std::string> quoted;
};

bool ReadLine(const std::string& line, ScriptLine& out) {
  size_t at = 0;
  while (at < line.size()) {
    const size_t open = line.find('"', at);
    out.outside += line.substr(at, open == std::string::npos ? std::string::npos : open - at);
    if (open == std::string::npos) break;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    std::string text;
    if (!Unescape(line.substr(open + 1, close - open - 1), text)) return false;
    out.quoted.push_back(text);
    out.outside += '|';  // marks where a quoted text stood
    at = close + 1;
  }
  return true;
}

// Whether the text ends with a lead byte whose trail byte is missing.
bool EndsInsideCharacter(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 == text.size()) return true;
      ++i;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(1);
  for (char c : input) {
    if (c == '\0' && parts.size() < 3) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  parts.resize(3);
  const SwapScriptPaths paths{parts[0], parts[1], parts[2]};

  for (const std::string& part : parts) {
    std::string back;
    FUZZ_CHECK(Unescape(EscapeScriptPath(part), back) && back == part);
  }
  const std::string script = BuildSwapScript(paths);
  for (const std::string& part : parts) {
    if (!IsWindowsPath(part)) return 0;
  }
  if (paths.exeName.find('\\') != std::string::npos || paths.downloadName.find('\\') != std::string::npos ||
      EndsInsideCharacter(paths.folder) || EndsInsideCharacter(paths.exeName)) {
    return 0;
  }
  // Three different files, as the launcher always names them (the download
  // carries a tick count in front of its name).
  if (paths.exeName.empty() || paths.downloadName.empty() || paths.exeName == paths.downloadName ||
      paths.exeName == "Launcher_back_up.exe" || paths.downloadName == "Launcher_back_up.exe") {
    return 0;
  }

  const std::string exe = paths.folder + "\\" + paths.exeName;
  const std::string download = paths.folder + "\\" + paths.downloadName;
  const std::string backup = paths.folder + "\\Launcher_back_up.exe";
  const std::set<std::string> meant{exe, download, backup, paths.exeName, "Launcher_back_up.exe"};

  std::vector<std::string> lines;
  FUZZ_CHECK(SplitLines(script, lines) && lines.size() > 4);
  FUZZ_CHECK(lines[0] == "@ping 127.0.0.1 -n 2 -w 1000 > nul ");
  int starts = 0;
  for (const std::string& text : lines) {
    ScriptLine line;
    FUZZ_CHECK(ReadLine(text, line));
    for (const std::string& quoted : line.quoted) FUZZ_CHECK(meant.count(quoted) == 1);
    if (line.outside == "|") {
      ++starts;
      FUZZ_CHECK(line.quoted[0] == exe);
    }
    if (line.outside == "rename | |" && line.quoted[0] == exe) {
      FUZZ_CHECK(line.quoted[1] == "Launcher_back_up.exe");
    }
    if (line.outside == "rename | |") FUZZ_CHECK(line.quoted[1].find('\\') == std::string::npos);
  }
  FUZZ_CHECK(starts == 1);
  return 0;
}
