#include "cg_scan.h"

namespace {

// Not a name any header can produce (headers end at a line break).
const char kLostSection[] = "\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Splits at "\n", "\r" and "\r\n", stopping at the first NUL, the way the
// reader walks its NUL-terminated copy of the file.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& text, int& nulLine) {
  std::vector<std::string> lines(1);
  nulLine = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(text[i]);
    if (c == '\0') {
      nulLine = static_cast<int>(lines.size());
      break;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(c);
  }
  // A break ends the last line rather than opening one; a NUL byte at the
  // start of a line still has that line to be reported on.
  if (nulLine == 0 && lines.back().empty() && lines.size() > 1) lines.pop_back();
  return lines;
}

}  // namespace

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void ScanCgText(const std::vector<uint8_t>& text, CgScan& scan) {
  scan = CgScan{};
  scan.hasBom = text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF;
  scan.lines = SplitLines(text, scan.nulLine);
  const std::vector<std::string>& lines = scan.lines;
  scan.lineCount = static_cast<int>(lines.size());

  std::string section;  // the reader starts in the unnamed section
  std::map<std::pair<std::string, std::string>, size_t> seen;
  std::vector<std::pair<size_t, size_t>> duplicateIndexes;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (i == 0 && scan.hasBom) {
      // The reader sees the mark as the start of a key name. Ahead of a
      // comment that gives, at worst, a key in no section, which no lookup
      // finds: the same as a comment, so it is recorded as nothing.
      const std::string rest = Trim(line.substr(3));
      if (rest.empty() || rest[0] == ';' || rest[0] == '#') continue;
    }

    if (line[0] == '[') {
      if (Trim(line.substr(1)).empty()) {
        // The reader skips blanks after '[' as it skips them before a key,
        // line breaks included: the name starts on the next line that is
        // not blank and ends at its ']' or at the end of that line.
        size_t j = i + 1;
        while (j < lines.size() && Trim(lines[j]).empty()) ++j;
        if (j == lines.size()) break;  // the text ends inside the header
        CgSplitHeader split;
        split.line = lineNo;
        split.nameLine = static_cast<int>(j) + 1;
        const std::string name = Trim(lines[j]);
        const size_t close = name.find(']');
        split.closed = close != std::string::npos;
        if (split.closed) {
          section = split.section = AsciiLower(Trim(name.substr(0, close)));
          scan.sectionLines.emplace(section, lineNo);
        } else {
          scan.ignoredLines.push_back({lineNo, line, true});
          section = kLostSection;
        }
        scan.splitHeaders.push_back(split);
        i = j;
        continue;
      }
      const size_t close = line.find(']');
      if (close == std::string::npos) {
        // The reader takes the rest of the text from here up to the next key
        // name as the section's name; the keys that follow land in a section
        // no lookup ever finds, until the next proper header.
        scan.ignoredLines.push_back({lineNo, line, true});
        section = kLostSection;
        continue;
      }
      section = AsciiLower(Trim(line.substr(1, close - 1)));
      scan.sectionLines.emplace(section, lineNo);
      continue;
    }

    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) {
      if (i == 0 && scan.hasBom && line.size() > 3 && line[3] == '[') {
        // The mark keeps the reader from seeing the header: it takes the
        // line for a key without '=' and drops it.
        const size_t close = line.find(']');
        scan.bomHidesHeader = true;
        if (close != std::string::npos) scan.bomHiddenSection = AsciiLower(Trim(line.substr(4, close - 4)));
        continue;
      }
      scan.ignoredLines.push_back({lineNo, line, false});
      continue;
    }
    CgLine entry;
    entry.line = lineNo;
    entry.section = section;
    entry.key = Trim(line.substr(0, eq));
    entry.keyLower = AsciiLower(entry.key);
    entry.value = Trim(line.substr(eq + 1));
    auto ins = seen.emplace(std::make_pair(section, entry.keyLower), scan.entries.size());
    if (!ins.second) {
      duplicateIndexes.emplace_back(ins.first->second, scan.entries.size());
      ins.first->second = scan.entries.size();
    }
    scan.entries.push_back(std::move(entry));
  }
  // Pointers only once the vector has stopped growing.
  for (const auto& d : duplicateIndexes)
    scan.duplicates.emplace_back(&scan.entries[d.first], &scan.entries[d.second]);
}

const CgLine* CgScan::Find(const std::string& section, const std::string& key) const {
  const std::string s = AsciiLower(section), k = AsciiLower(key);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->section == s && it->keyLower == k) return &*it;
  return nullptr;
}

int CgScan::SectionLine(const std::string& section) const {
  auto it = sectionLines.find(AsciiLower(section));
  return it == sectionLines.end() ? 0 : it->second;
}
