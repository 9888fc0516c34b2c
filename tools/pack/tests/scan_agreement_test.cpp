// The same cg.txt texts through the tool's line scan and through the
// launcher's own configuration reader: both must hold the same sections,
// keys and values, and each case's key must read as the launcher reads it
// (absent: the launcher falls back to the key's default).

#include <gtest/gtest.h>

#include "cg_agreement.h"
#include "config/config_layout.h"

namespace {

struct AgreementCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  const char* value;  // nullptr: the launcher does not find the key
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

const std::string kGbkTitle = "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5";  // GBK for "星辰传说"

// clang-format off
const AgreementCase kCases[] = {
    // Line breaks of every kind, alone and mixed.
    {"LfEndings", "[global]\nlinkCount=2\n", "global", "linkCount", "2"},
    {"CrLfEndings", "[global]\r\nlinkCount=2\r\n", "global", "linkCount", "2"},
    {"LoneCrEndings", "[global]\rtitle=a\rlinkCount=2", "global", "linkCount", "2"},
    {"LfCrIsTwoBreaks", "[global]\n\rlinkCount=2\n\r", "global", "linkCount", "2"},
    {"NoFinalBreak", "[global]\nlinkCount=2", "global", "linkCount", "2"},

    // Blanks and comments.
    {"BlanksAroundNameAndValue", " \t[ global ]\t\n \tlinkCount \t= \t3 x \t\n", "global", "linkCount", "3 x"},
    {"EmptyValue", "[global]\nport=\n", "global", "port", ""},
    {"BlankLinesAndBlankOnlyLines", "\n\n[global]\n \t\n\r\nlinkCount=1\n", "global", "linkCount", "1"},
    {"SemicolonComment", "[global]\n;linkCount=1\n", "global", "linkCount", nullptr},
    {"HashCommentAfterBlanks", "[global]\n  \t# linkCount=1\n", "global", "linkCount", nullptr},
    {"FileCommentThenKeys", ";a\n#b\n\n;c\n[global]\nlinkCount=4\n", "global", "linkCount", "4"},
    {"SemicolonInsideValueStays", "[global]\ntitle=a ; b\n", "global", "title", "a ; b"},
    {"ValueSplitAtFirstEquals", "[link1]\nurl=http://x/?a=b=c\n", "link1", "url", "http://x/?a=b=c"},
    {"EmptyKeyIgnored", "[global]\n=1\n \t=2\nlinkCount=1\n", "global", "linkCount", "1"},
    {"KeyWithoutEquals", "[global]\nlinkCount\n", "global", "linkCount", nullptr},

    // Names: ASCII case ignored, the last of two equal keys wins, sections merge.
    {"SectionNameCase", "[GLOBAL]\nlinkCount=1\n[Link1]\ntype=4\n", "link1", "type", "4"},
    {"KeyNameCase", "[global]\nLINKCOUNT=7\n", "global", "linkCount", "7"},
    {"DuplicateKeyLastWins", "[global]\nlinkCount=1\nLinkCount=2\n", "global", "linkCount", "2"},
    {"SectionWrittenTwice", "[global]\ntitle=a\n[link1]\n[Global]\ntitle=b\n", "global", "title", "b"},
    {"KeyBeforeAnyHeader", "linkCount=1\n[global]\n", "global", "linkCount", nullptr},
    {"EmptyHeaderIsTheUnnamedSection", "[global]\n[ ]\nlinkCount=1\n", "global", "linkCount", nullptr},
    {"TextAfterHeaderDropped", "[global] linkCount=1\ntitle=t\n", "global", "linkCount", nullptr},
    {"HeaderNameKeepsInnerBlanks", "[game pic]\nx=1\n", "game pic", "x", "1"},

    // Headers without ']'.
    {"UnterminatedHeaderLosesKeys", "[global]\ntitle=a\n[link1\ntype=4\n", "link1", "type", nullptr},
    {"UnterminatedHeaderEndsTheSectionBefore", "[global]\n[link1\nlinkCount=1\n", "global", "linkCount", nullptr},
    {"ProperHeaderAfterUnterminated", "[link1\ntype=1\n[link1]\ntype=2\n", "link1", "type", "2"},
    {"BracketAloneTakesNextLineAsName", "[\nglobal]\nlinkCount=1\n", "global", "linkCount", "1"},
    {"BracketAloneSkipsBlankLines", "[ \t\r\n\r\n  link1 ]\ntype=3\n", "link1", "type", "3"},
    {"BracketAloneSwallowsKeyLine", "[global]\n[\nlinkCount=1\nlinkCount=2\n", "global", "linkCount", nullptr},
    {"BracketAloneWithCommentAsName", "[global]\n[\n;x]\nlinkCount=1\n", "global", "linkCount", nullptr},
    {"BracketAloneAtEnd", "[global]\nlinkCount=1\n[\n\n", "global", "linkCount", "1"},

    // Bytes the launcher does not treat as text.
    {"NulEndsTheText", std::string("[global]\nlinkCount=1\0\nlinkCount=2\n", 34), "global", "linkCount", "1"},
    {"NulInsideValue", std::string("[global]\ntitle=ab\0cd\n", 21), "global", "title", "ab"},
    {"BomBeforeHeaderHidesIt", "\xEF\xBB\xBF[global]\nlinkCount=1\n", "global", "linkCount", nullptr},
    {"BomBeforeCommentHarmless", "\xEF\xBB\xBF;x=1\n[global]\nlinkCount=1\n", "global", "linkCount", "1"},
    {"BomBeforeKey", "\xEF\xBB\xBFlinkCount=1\n[global]\n", "global", "linkCount", nullptr},
    {"GbkValue", "[global]\ntitle=" + kGbkTitle + "\n", "global", "title", "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5"},
    // 0x5C, 0x5B and 0x5D ('\\', '[' and ']') as second bytes of GBK characters.
    {"GbkSecondBytesLikeAscii", "[global]\ntitle=\x95\x5C\x81\x5B\x81\x5D\n", "global", "title", "\x95\x5C\x81\x5B\x81\x5D"},
    {"GbkSectionName", "[\xC6\xA4\xB7\xF4]\nx=1\n", "\xC6\xA4\xB7\xF4", "x", "1"},
    {"ControlBytesStayInValue", "[global]\ntitle=a\x01\x7F\x0B b\n", "global", "title", "a\x01\x7F\x0B b"},

    // Values the launcher reads as numbers are compared as written.
    {"NumberWithSignAndZeros", "[global]\nlinkCount= +0012 \n", "global", "linkCount", "+0012"},
    {"NumberBeyondInt32", "[global]\nlinkCount=99999999999\n", "global", "linkCount", "99999999999"},
    {"CountAboveSectionLimit", "[global]\nlinkCount=100000\n[link100000]\ntype=4\n", "link100000", "type", "4"},
    {"Hexadecimal", "[global]\ntitleColor=0xFF\n", "global", "titleColor", "0xFF"},

    // Absent keys: the launcher's default.
    {"MissingKey", "[global]\nlinkCount=1\n", "global", "port", nullptr},
    {"MissingSection", "[global]\nlinkCount=2\n[link1]\ntype=4\n", "link2", "type", nullptr},
    {"EmptyText", "", "global", "linkCount", nullptr},
};
// clang-format on

class ScanAgreementTest : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(ScanAgreementTest, ScanHoldsWhatTheLauncherReads) {
  const AgreementCase& c = GetParam();
  LauncherConfig config;
  ASSERT_TRUE(config.LoadConfigData(c.text.data(), c.text.size()));
  CgScan scan;
  ScanCgText(std::vector<uint8_t>(c.text.begin(), c.text.end()), scan);

  EXPECT_EQ(ScanDisagreement(scan, config), "");
  const char* read = config.GetString(c.section, c.key, nullptr);
  const CgLine* scanned = scan.Find(c.section, c.key);
  if (c.value == nullptr) {
    EXPECT_EQ(read, nullptr) << read;
    EXPECT_EQ(scanned, nullptr) << "line " << scanned->line;
  } else {
    ASSERT_NE(read, nullptr);
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(std::string(read), c.value);
    EXPECT_EQ(scanned->value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(CgText, ScanAgreementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) { return info.param.name; });

// The comparison itself must notice a difference, or the table above and
// the fuzz target would pass whatever the scan did.
TEST(ScanAgreement, NoticesEachKindOfDifference) {
  LauncherConfig config;
  const std::string text = "[global]\nlinkCount=1\n[link1]\ntype=4\n";
  ASSERT_TRUE(config.LoadConfigData(text.data(), text.size()));
  CgScan scan;
  ScanCgText(std::vector<uint8_t>(text.begin(), text.end()), scan);
  ASSERT_EQ(ScanDisagreement(scan, config), "");

  CgScan valueDiffers = scan;
  valueDiffers.entries[0].value = "2";
  EXPECT_NE(ScanDisagreement(valueDiffers, config).find("the reader has \"1\", the scan \"2\""),
            std::string::npos);
  CgScan keyMissing = scan;
  keyMissing.entries.pop_back();
  EXPECT_NE(ScanDisagreement(keyMissing, config).find("[link1] \"type\""), std::string::npos);
  CgScan extraKey = scan;
  extraKey.entries.push_back(CgLine{9, "link1", "x", "x", "0"});
  EXPECT_NE(ScanDisagreement(extraKey, config).find("the scan has it (line 9)"), std::string::npos);
  CgScan extraSection = scan;
  extraSection.sectionLines["link2"] = 5;
  EXPECT_NE(ScanDisagreement(extraSection, config).find("section \"link2\""), std::string::npos);
  CgScan sectionMissing = scan;
  sectionMissing.sectionLines.erase("link1");
  EXPECT_NE(ScanDisagreement(sectionMissing, config).find("section \"link1\""), std::string::npos);
}

}  // namespace
