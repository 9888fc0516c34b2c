// The line scan must number lines and assign keys to sections the way the
// launcher's INI reader groups them, or `check` points at the wrong line.

#include <gtest/gtest.h>

#include "cg_scan.h"

namespace {

// Copies all text.size() bytes, so a NUL inside the string reaches the scan instead of ending the
// input early.
CgScan Scan(const std::string& text) {
  CgScan scan;
  ScanCgText(std::vector<uint8_t>(text.begin(), text.end()), scan);
  return scan;
}

struct LineCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  int line;  // 0: the key must not be found
  const char* value;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase kLineCases[] = {
    {"LfEndings", "[a]\nk=1\n", "a", "k", 2, "1"},
    {"CrLfCountsOnce", "[a]\r\n\r\nk=1\r\n", "a", "k", 3, "1"},
    {"LoneCrEndsALine", "[a]\rx=0\rk=1", "a", "k", 3, "1"},
    {"BlanksTrimmed", "  [ A ]  \n\t Key \t=\t v w \t\n", "a", "key", 2, "v w"},
    {"CaseInsensitiveNames", "[GLOBAL]\nLinkCount=3\n", "global", "linkcount", 2, "3"},
    {"LastDuplicateWins", "[a]\nk=1\nk=2\n", "a", "k", 3, "2"},
    {"SectionsMerge", "[a]\nk=1\n[b]\n[a]\nj=2\n", "a", "j", 5, "2"},
    {"CommentsAreSkipped", "[a]\n;k=1\n#k=2\n", "a", "k", 0, ""},
    {"ValueKeepsInlineSemicolon", "[a]\nk=1 ; note\n", "a", "k", 2, "1 ; note"},
    {"FirstEqualsSplits", "[a]\nurl=http://x/?a=b\n", "a", "url", 2, "http://x/?a=b"},
    {"EmptyKeyIgnored", "[a]\n=1\n", "a", "", 0, ""},
    {"UnterminatedHeaderLosesKeys", "[a]\n[b\nk=1\n", "a", "k", 0, ""},
    {"BomHidesHeader", "\xEF\xBB\xBF[a]\nk=1\n", "a", "k", 0, ""},
    {"NulEndsText", std::string("[a]\nj=0\n\0k=1\n", 13), "a", "k", 0, ""},
};

class LineCaseTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineCaseTest, FindsKeyOnItsLine) {
  const LineCase& c = GetParam();
  const CgScan scan = Scan(c.text);
  const CgLine* found = scan.Find(c.section, c.key);
  if (c.line == 0) {
    EXPECT_EQ(found, nullptr);
    return;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->line, c.line);
  EXPECT_EQ(found->value, c.value);
}

// Each row's name becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(CgScan, LineCaseTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(CgScan, BomBeforeHeaderIsRecordedWithTheLostSection) {
  const CgScan scan = Scan("\xEF\xBB\xBF[Global]\r\nlinkCount=1\r\n[link1]\r\n");
  EXPECT_TRUE(scan.hasBom);
  EXPECT_TRUE(scan.bomHidesHeader);
  EXPECT_EQ(scan.bomHiddenSection, "global");
  EXPECT_EQ(scan.SectionLine("global"), 0);
  EXPECT_EQ(scan.SectionLine("link1"), 3);
  ASSERT_EQ(scan.entries.size(), 1u);
  EXPECT_EQ(scan.entries[0].section, "");  // belongs to no section
}

TEST(CgScan, BomBeforeCommentHidesNothing) {
  const CgScan scan = Scan("\xEF\xBB\xBF; skin\n[global]\nlinkCount=1\n");
  EXPECT_TRUE(scan.hasBom);
  EXPECT_FALSE(scan.bomHidesHeader);
  EXPECT_EQ(scan.SectionLine("global"), 2);
}

TEST(CgScan, DuplicatesPairEarlierWithLater) {
  const CgScan scan = Scan("[a]\nk=1\nK = 2\nk=3\n");
  ASSERT_EQ(scan.duplicates.size(), 2u);
  EXPECT_EQ(scan.duplicates[0].first->line, 2);
  EXPECT_EQ(scan.duplicates[0].second->line, 3);
  EXPECT_EQ(scan.duplicates[1].first->line, 3);
  EXPECT_EQ(scan.duplicates[1].second->line, 4);
}

TEST(CgScan, NulLineIsTheLineHoldingTheByte) {
  // The explicit length, 14, counts the NUL and the "x" after it.
  const CgScan scan = Scan(std::string("[a]\r\nk=1\r\nj=\0x", 14));
  EXPECT_EQ(scan.nulLine, 3);
  EXPECT_NE(scan.Find("a", "j"), nullptr);  // "j=" before the NUL still counts
  // At the very start of a line, the byte still has its line.
  const CgScan atStart = Scan(std::string("[a]\r\n\0x", 7));
  EXPECT_EQ(atStart.nulLine, 2);
  EXPECT_EQ(atStart.lineCount, 2);
}

}  // namespace
