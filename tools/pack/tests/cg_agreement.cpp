#include "cg_agreement.h"

#include <set>

namespace {

// Sections a lookup can name. Left out: the unnamed section before any
// header (the launcher reads nothing there, and the scan deliberately
// records nothing for a byte-order mark ahead of a comment), and the
// sections the reader names after a header without ']' (their names run
// on past a line break, so no lookup ever forms them).
bool LookupCanName(const std::string& name) {
  return !name.empty() && name.find_first_of("\r\n") == std::string::npos;
}

std::string Shown(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out + "\"";
}

}  // namespace

std::string ScanDisagreement(const CgScan& scan, const LauncherConfig& config) {
  const CSimpleIniA& ini = config.Ini();
  CSimpleIniA::TNamesDepend readerNames;
  ini.GetAllSections(readerNames);
  std::set<std::string> reader, scanned;
  for (const auto& entry : readerNames)
    if (LookupCanName(entry.pItem)) reader.insert(AsciiLower(entry.pItem));
  for (const auto& s : scan.sectionLines)
    if (LookupCanName(s.first)) scanned.insert(s.first);
  for (const std::string& name : reader)
    if (!scanned.count(name)) return "section " + Shown(name) + ": the reader has it, the scan does not";
  for (const std::string& name : scanned)
    if (!reader.count(name)) return "section " + Shown(name) + ": the scan has it, the reader does not";

  for (const std::string& section : reader) {
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section.c_str(), keys);
    for (const auto& key : keys) {
      const std::string where = "[" + section + "] " + Shown(key.pItem);
      const CgLine* line = scan.Find(section, key.pItem);
      if (!line) return where + ": the reader has it, the scan does not";
      const std::string value = ini.GetValue(section.c_str(), key.pItem, "");
      if (line->value != value)
        return where + ": the reader has " + Shown(value) + ", the scan " + Shown(line->value);
    }
    for (const CgLine& line : scan.entries) {
      if (line.section != section) continue;
      if (!ini.GetValue(section.c_str(), line.key.c_str(), nullptr))
        return "[" + section + "] " + Shown(line.key) + ": the scan has it (line " +
               std::to_string(line.line) + "), the reader does not";
    }
  }
  return std::string();
}
