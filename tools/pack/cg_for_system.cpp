#include "cg_for_system.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "cg_scan.h"
#include "config/config_layout.h"
#include "console_text.h"

namespace {

constexpr uint8_t kMark[] = {0xEF, 0xBB, 0xBF};

bool StartsWithMark(const std::vector<uint8_t>& text) {
  return text.size() >= 3 && text[0] == kMark[0] && text[1] == kMark[1] && text[2] == kMark[2];
}

// A line's bytes and the line end that followed it ("\n", "\r", "\r\n" or
// none), split as the scan splits (cg_scan.h), so that line n here is line n
// there. A NUL byte is kept as text: no key line of the scan lies past it.
struct RawLine {
  std::string text;
  std::string end;
};

std::vector<RawLine> SplitRaw(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<RawLine> lines(1);
  for (size_t i = from; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      lines.back().end.push_back(c);
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') lines.back().end.push_back(bytes[++i]);
      lines.emplace_back();
      continue;
    }
    lines.back().text.push_back(c);
  }
  if (lines.back().text.empty() && lines.size() > 1) lines.pop_back();
  return lines;
}

size_t FirstNul(const std::vector<uint8_t>& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == 0) return i;
  return text.size();
}

void Append(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Length of the UTF-8 sequence a lead byte starts (1 for anything else: the
// conversion then fails on it and names it).
size_t SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

uint32_t CodePointOf(const std::string& sequence) {
  const unsigned char lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  uint32_t value = lead & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  return value;
}

// One line's GBK form, checked to read back as the line it came from (the
// Linux client reads with iconv's GBK, the Windows client with code page 936;
// a character whose way back differs is refused rather than shown two ways).
bool LineToGbk(const std::string& line, std::string& gbk) {
  std::string back;
  return Utf8ToGbk(line, gbk) && GbkToUtf8(gbk, back) && back == line;
}

}  // namespace

const char* SystemKeySuffix(ClientSystem system) {
  return system == ClientSystem::Windows ? "windows" : "linux";
}

const char* SystemDisplayName(ClientSystem system) {
  return system == ClientSystem::Windows ? "Windows" : "Linux";
}

const std::vector<std::string>& PerSystemKeys() {
  static const std::vector<std::string> keys = {"server", "port", "versionUrl", "exeUrl"};
  return keys;
}

bool SplitSystemKey(const std::string& key, std::string& base, std::string& lowerSuffix) {
  const size_t dot = key.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) return false;
  base = key.substr(0, dot);
  lowerSuffix = AsciiLower(key.substr(dot + 1));
  return true;
}

bool SystemOfSuffix(const std::string& lowerSuffix, ClientSystem& system) {
  for (ClientSystem s : {ClientSystem::Windows, ClientSystem::Linux})
    if (lowerSuffix == SystemKeySuffix(s)) {
      system = s;
      return true;
    }
  return false;
}

std::string PerSystemKeyNamed(const std::string& base) {
  const std::string lower = AsciiLower(base);
  for (const std::string& key : PerSystemKeys())
    if (AsciiLower(key) == lower) return key;
  return std::string();
}

SystemConfigText ResolveSystemKeys(const std::vector<uint8_t>& text, ClientSystem system) {
  CgScan scan;
  ScanCgText(text, scan);
  // Which plain keys this system has its own line for, and the lines of
  // [global] that are per-system keys at all.
  std::set<std::string> ownBases;  // lower case
  for (const CgLine& e : scan.entries) {
    std::string base, suffix;
    ClientSystem named;
    if (e.section == kGlobalSection && SplitSystemKey(e.key, base, suffix) && SystemOfSuffix(suffix, named) &&
        named == system && !PerSystemKeyNamed(base).empty())
      ownBases.insert(AsciiLower(base));
  }
  std::vector<std::string> rewritten(static_cast<size_t>(scan.lineCount) + 1);
  std::vector<bool> changed(rewritten.size(), false);
  SystemConfigText out;
  for (const CgLine& e : scan.entries) {
    if (e.section != kGlobalSection) continue;
    std::string base, suffix;
    ClientSystem named;
    const bool perSystem = SplitSystemKey(e.key, base, suffix) && SystemOfSuffix(suffix, named) &&
                           !PerSystemKeyNamed(base).empty();
    const size_t at = static_cast<size_t>(e.line);
    if (perSystem && named == system) {
      rewritten[at] = PerSystemKeyNamed(base) + "=" + e.value;
      out.resolved.push_back({PerSystemKeyNamed(base), e.key, e.line});
    } else if (perSystem || ownBases.count(e.keyLower)) {
      rewritten[at] = "set-aside";  // replaced below, with the line's own bytes
      out.setAside.push_back(e.line);
    } else {
      continue;
    }
    changed[at] = true;
  }

  const std::vector<RawLine> lines = SplitRaw(text, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t number = i + 1;
    if (number >= changed.size() || !changed[number]) {
      Append(out.text, lines[i].text);
    } else if (rewritten[number] == "set-aside") {
      Append(out.text, std::string(kSetAsideMark) + SystemKeySuffix(system) + ": " + lines[i].text);
    } else {
      // A NUL byte ends what the launcher reads; one on this line stays, with
      // what follows it.
      const size_t nul = lines[i].text.find('\0');
      Append(out.text, rewritten[number] + (nul == std::string::npos ? "" : lines[i].text.substr(nul)));
    }
    Append(out.text, lines[i].end);
  }
  return out;
}

std::vector<std::string> SetAsideLines(const std::vector<uint8_t>& packedText) {
  std::vector<std::string> found;
  const std::string mark(kSetAsideMark);
  for (const RawLine& line : SplitRaw(packedText, 0))
    if (line.text.compare(0, mark.size(), mark) == 0) found.push_back(line.text.substr(mark.size()));
  return found;
}

bool LooksLikeUtf8Text(const std::vector<uint8_t>& text) {
  bool multiByte = false;
  // The launcher reads up to a NUL byte; what follows is nobody's text.
  const size_t end = FirstNul(text);
  for (size_t i = StartsWithMark(text) ? 3 : 0; i < end;) {
    const uint8_t c = text[i];
    size_t extra = 0;
    if (c >= 0x80) {
      extra = SequenceLength(c) - 1;
      if (extra == 0 || i + extra >= end) return false;
    }
    for (size_t k = 1; k <= extra; ++k)
      if ((text[i + k] & 0xC0) != 0x80) return false;
    multiByte = multiByte || extra > 0;
    i += extra + 1;
  }
  return multiByte;
}

bool ConvertConfigToGbk(const std::vector<uint8_t>& utf8, GbkConversion& out) {
  out = GbkConversion{};
  out.droppedMark = StartsWithMark(utf8);
  // Only the text before a NUL byte is converted; the bytes from there on
  // stay as they are, unread by the launcher.
  const size_t end = FirstNul(utf8);
  const std::vector<uint8_t> read(
      utf8.begin() + (out.droppedMark ? 3 : 0),
      utf8.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(end, out.droppedMark ? 3 : 0)));
  const std::vector<RawLine> lines = SplitRaw(read, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string gbk;
    if (!LineToGbk(lines[i].text, gbk)) {
      out.badLine = static_cast<int>(i) + 1;
      const std::string& line = lines[i].text;
      for (size_t at = 0; at < line.size();) {
        const size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
        const std::string character = line.substr(at, length);
        std::string ignored;
        if (!LineToGbk(character, ignored)) {
          out.badCharacter = character;
          out.badCodePoint = CodePointOf(character);
          break;
        }
        at += length;
      }
      return false;
    }
    Append(out.text, gbk);
    Append(out.text, lines[i].end);
  }
  out.text.insert(out.text.end(), utf8.begin() + static_cast<std::ptrdiff_t>(end), utf8.end());
  return true;
}

std::string CodePointName(uint32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}
