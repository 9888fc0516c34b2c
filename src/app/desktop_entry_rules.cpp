#include "app/desktop_entry_rules.h"

#include <cstring>

namespace {

// The key-file string escapes. A blank at the start would be dropped by a
// reader, so it is written as \s.
std::string EscapeValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  // Each byte is widened before its shift, so a top byte of 0x80 or more never lands in the sign
  // bit of an int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool BuildDesktopEntryFileName(const std::string& name, std::string& fileName) {
  std::string old;
  if (!BuildOldDesktopEntryFileName(name, old) ||
      old.size() + sizeof(kDesktopEntryPrefix) - 1 > kMaxFileNameBytes)
    return false;
  fileName = kDesktopEntryPrefix + old;
  return true;
}

bool BuildOldDesktopEntryFileName(const std::string& name, std::string& fileName) {
  static const char kSuffix[] = ".desktop";
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || name.size() + sizeof(kSuffix) - 1 > kMaxFileNameBytes) {
    return false;
  }
  fileName = name + kSuffix;
  return true;
}

std::string QuoteDesktopExecArgument(const std::string& argument) {
  std::string out = "\"";
  for (const char c : argument) {
    // EscapeValue later doubles the backslash added here: /a$b becomes "/a\$b" now and "/a\\$b" in
    // the file.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string DesktopExecValue(const std::string& exePath) {
  const std::string quoted = QuoteDesktopExecArgument(exePath);
  if (exePath.find('%') == std::string::npos || exePath.find('=') != std::string::npos) return quoted;
  return "env " + quoted;
}

namespace {

// One argument of an Exec value from `at` on, unquoted; `at` ends past it.
// False when there is none or its quote is not closed.
bool NextExecArgument(const std::string& exec, size_t& at, std::string& argument) {
  at = exec.find_first_not_of(" \t", at);
  if (at == std::string::npos) return false;
  std::string out;
  const bool quoted = exec[at] == '"';
  if (quoted) ++at;
  for (;; ++at) {
    if (at == exec.size()) {
      if (quoted) return false;  // the quote is never closed
      break;
    }
    const char c = exec[at];
    if (quoted && c == '"') break;
    if (!quoted && (c == ' ' || c == '\t')) break;
    if (quoted && c == '\\' && at + 1 < exec.size()) {
      out += exec[++at];
    } else if (c == '%' && at + 1 < exec.size() && exec[at + 1] == '%') {
      out += '%';
      ++at;
    } else {
      out += c;
    }
  }
  if (quoted) ++at;  // past the closing quote
  if (out.empty()) return false;
  argument = std::move(out);
  return true;
}

}  // namespace

bool DesktopExecProgram(const std::string& exec, std::string& program) {
  size_t at = 0;
  std::string first;
  if (!NextExecArgument(exec, at, first)) return false;
  std::string second;
  if (first == "env" && NextExecArgument(exec, at, second) && second.find('=') == std::string::npos) {
    program = std::move(second);
    return true;
  }
  program = std::move(first);
  return true;
}

std::string DesktopEntryText(const DesktopEntryFields& fields) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         EscapeValue(fields.name) +
         "\n"
         "Exec=" +
         EscapeValue(DesktopExecValue(fields.exePath)) +
         "\n"
         "Path=" +
         EscapeValue(fields.workDir) +
         "\n"
         "Icon=" +
         EscapeValue(fields.iconPath) +
         "\n"
         "Terminal=false\n"
         "Categories=Game;\n";
}

bool LargestPngInIco(const uint8_t* data, size_t size, size_t& offset, size_t& length) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr size_t kHeader = 6;
  constexpr size_t kEntry = 16;
  if (data == nullptr || size < kHeader || Read16(data) != 0 || Read16(data + 2) != 1) return false;
  const size_t count = Read16(data + 4);
  // Dividing the room left bounds the count without a product: 38 bytes hold (38 - 6) / 16 = 2
  // entries, so a count of 3 is refused before any entry is read.
  if (count > (size - kHeader) / kEntry) return false;
  uint32_t bestArea = 0;
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + kHeader + i * kEntry;
    // A width or height byte of 0 stands for 256.
    const uint32_t width = entry[0] ? entry[0] : 256;
    const uint32_t height = entry[1] ? entry[1] : 256;
    const uint64_t bytes = Read32(entry + 8);
    const uint64_t start = Read32(entry + 12);
    // The order matters: start is checked before size - start, which would otherwise wrap, and the
    // signature is compared only once its 8 bytes are known to lie inside the data. With equal
    // areas the earlier picture stays.
    if (bytes < sizeof(kPng) || start > size || bytes > size - start ||
        std::memcmp(data + start, kPng, sizeof(kPng)) != 0 || width * height <= bestArea) {
      continue;
    }
    bestArea = width * height;
    offset = static_cast<size_t>(start);
    length = static_cast<size_t>(bytes);
    found = true;
  }
  return found;
}
