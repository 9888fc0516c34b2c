#pragma once
// A line-by-line reading of cg.txt that mirrors what the launcher's INI
// reader does with each line, but keeps the line numbers the reader throws
// away, so that `check` can point at the line an operator has to edit.
//
// Mirrored rules: lines end at "\n", "\r" or "\r\n"; blanks (space, tab)
// around names and values are dropped; a line whose first non-blank character
// is ';' or '#' is a comment; "[name]" opens a section (name trimmed, matched
// without regard to ASCII case); "key=value" splits at the first '='; a line
// with neither is ignored; "[name" without "]" is dropped and the keys after
// it land in a section no lookup finds, up to the next header; a "[" with
// only blanks after it on its line takes its name from the next line that is
// not blank (the reader skips line breaks there as blanks), and that line is
// then part of the header whether or not it holds the "]"; a NUL byte ends
// the text; the last of two equal keys in a section wins. A byte-order mark
// is not skipped: it is part of the first line, exactly as the launcher sees
// it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CgLine {
  int line = 0;
  std::string section;  // lower-case; empty: before any section header
  std::string key;      // as written
  std::string keyLower;
  std::string value;  // trimmed, bytes as in the file
};

struct CgIgnoredLine {
  int line = 0;
  std::string text;
  bool unterminatedHeader = false;  // "[name" without "]"
};

// A "[" that ends its line: the header's name comes from a later line.
struct CgSplitHeader {
  int line = 0;         // the "["
  int nameLine = 0;     // the line the name is read from
  bool closed = false;  // that line has the "]": a header; else both lines are lost
  std::string section;  // lower-case name when closed
};

struct CgScan {
  bool hasBom = false;
  bool bomHidesHeader = false;   // the BOM sits right before a "[...]" header
  std::string bomHiddenSection;  // lower-case name of that header
  int nulLine = 0;               // line of a NUL byte that ends the text; 0: none
  int lineCount = 0;
  std::vector<std::string> lines;           // each line's bytes as read, line n at n - 1
  std::vector<CgLine> entries;              // every key line, file order
  std::map<std::string, int> sectionLines;  // lower-case name -> first header line
  std::vector<CgIgnoredLine> ignoredLines;  // non-empty, non-comment lines without meaning
  std::vector<CgSplitHeader> splitHeaders;
  std::vector<std::pair<const CgLine*, const CgLine*>> duplicates;  // (earlier, later)

  // The key line that the reader keeps for (section, key): the last one.
  const CgLine* Find(const std::string& section, const std::string& key) const;
  // Line of the section's first header, 0 when the file has none.
  int SectionLine(const std::string& section) const;
};

void ScanCgText(const std::vector<uint8_t>& text, CgScan& scan);

std::string AsciiLower(std::string s);
