// The swap script built over arbitrary executable and download paths (the
// input holds both, split at its first NUL byte). Paths as Windows can name
// them (no quote, no line break, no control byte) must give exactly the four
// lines of the script, each path inside its quotes and recoverable from its
// escaped form; any other bytes must at least not upset the builder.
#include <cstddef>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string exePath = input.substr(0, split);
  const std::string downloadPath = split == std::string::npos ? std::string() : input.substr(split + 1);

  for (const std::string* path : {&exePath, &downloadPath}) {
    std::string back;
    FUZZ_CHECK(Unescape(EscapeScriptPath(*path), back) && back == *path);
  }
  const std::string name = PathFileName(exePath);
  FUZZ_CHECK(name.size() <= exePath.size());
  FUZZ_CHECK(exePath.compare(exePath.size() - name.size(), name.size(), name) == 0);

  const std::string script = BuildSwapScript(exePath, downloadPath);
  if (!IsWindowsPath(exePath) || !IsWindowsPath(downloadPath)) return 0;

  std::vector<std::string> lines;
  FUZZ_CHECK(SplitLines(script, lines) && lines.size() == 4);
  FUZZ_CHECK(lines[0] == "@ping 127.0.0.1 -n 2 -w 1000 > nul ");
  ScriptLine rename1, rename2, start;
  FUZZ_CHECK(ReadLine(lines[1], rename1) && ReadLine(lines[2], rename2) && ReadLine(lines[3], start));
  FUZZ_CHECK(rename1.outside == "rename | |" && rename2.outside == "rename  | |" && start.outside == "|");
  FUZZ_CHECK(rename1.quoted[0] == exePath && rename1.quoted[1] == "Launcher_back_up.exe");
  FUZZ_CHECK(rename2.quoted[0] == downloadPath && rename2.quoted[1] == name);
  FUZZ_CHECK(start.quoted[0] == exePath);
  return 0;
}
