#include "release_rules.h"

#include <cctype>

namespace {

bool IsDigits(const std::string& s, size_t begin, size_t end) {
  if (begin >= end) return false;
  for (size_t i = begin; i < end; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

bool StartsWithVersion(const std::string& line) {
  const size_t dot = line.find('.');
  if (dot == std::string::npos || !IsDigits(line, 0, dot)) return false;
  size_t end = dot + 1;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  return end > dot + 1;
}

bool IsPlainVersion(const std::string& text) {
  const size_t dot = text.find('.');
  return dot != std::string::npos && IsDigits(text, 0, dot) && IsDigits(text, dot + 1, text.size());
}

std::vector<std::string> CodeSignArguments(const std::vector<std::string>& command,
                                           const std::string& buildPath, const std::string& signedCopyPath,
                                           bool& writesCopy) {
  static const std::string kFile = "{file}";
  static const std::string kOut = "{out}";
  std::vector<std::string> argv;
  bool named = false;
  writesCopy = false;
  for (const std::string& arg : command) {
    // One pass over the argument as written: a path put in is never read
    // again for placeholders (a folder may be called "{out}").
    std::string made;
    for (size_t i = 0; i < arg.size();) {
      if (arg.compare(i, kFile.size(), kFile) == 0) {
        made += buildPath;
        i += kFile.size();
        named = true;
      } else if (arg.compare(i, kOut.size(), kOut) == 0) {
        made += signedCopyPath;
        i += kOut.size();
        named = writesCopy = true;
      } else {
        made += arg[i++];
      }
    }
    argv.push_back(made);
  }
  if (!named && !argv.empty()) argv.push_back(buildPath);
  return argv;
}

std::vector<std::string> ReadCodeSignLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}
