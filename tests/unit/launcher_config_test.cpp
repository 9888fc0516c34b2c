#include "config/launcher_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

// Callers often pass a temporary string that is gone before ParseConfig runs, so the tests rely on
// LoadConfigData not needing the buffer once it has returned.
bool Load(LauncherConfig& config, const std::string& ini) {
  return config.LoadConfigData(ini.data(), ini.size());
}

// A plain function pointer keeps the table simple, so a getter lambda must not capture anything.
// Each result is brought to int32_t, which lets settings, colours and list sizes share one test
// body.
struct ValueCase {
  const char* name;
  const char* ini;
  int32_t (*get)(const LauncherConfig&);
  int32_t expected;
};

const ValueCase kValueCases[] = {
    {"PortAbsentIs80", "[global]\nlinkCount=1\n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 80},
    {"PortEmptyIs0", "[global]\nlinkCount=1\nport=\n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 0},
    {"PortAbsentWithAnHttpsServerIs443", "[global]\nlinkCount=1\nserver=HTTPS://cdn.example.com\n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 443},
    {"PortGivenWithAnHttpsServerStays", "[global]\nlinkCount=1\nserver=https://cdn.example.com\nport=80\n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 80},
    {"PortAbsentWithAnHttpServerIs80", "[global]\nlinkCount=1\nserver=http://cdn.example.com\n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 80},
    {"PortWithBlanksAroundKeyAndValue", "[global]\nlinkCount=1\n  port =  8080  \n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 8080},
    {"EdgeImage3AbsentIs9", "[global]\nlinkCount=1\nedgeImage1=1\nedgeImage2=2\nedgeImage4=4\n",
     [](const LauncherConfig& c) { return c.GetEdgeImages()[2]; }, 9},
    {"EdgeImage4Given", "[global]\nlinkCount=1\nedgeImage1=1\nedgeImage2=2\nedgeImage4=4\n",
     [](const LauncherConfig& c) { return c.GetEdgeImages()[3]; }, 4},
    {"GameButtonWithoutColorIsWhite",
     "[global]\nlinkCount=1\ngameButtonCount=1\n[gamebutton1]\nx=5\ntitle=t\n",
     [](const LauncherConfig& c) { return c.GetGameButtons().at(0).color; }, 16777215},
    {"TitleColorHexIs0", "[global]\nlinkCount=1\ntitleColor=0xFF\n",
     [](const LauncherConfig& c) { return c.GetSettings().titleColor; }, 0},
    {"CommentLinesIgnored", "[global]\n; port=1\n# port=2\n  ;port=3\nlinkCount=1\n",
     [](const LauncherConfig& c) { return c.GetSettings().port; }, 80},
    {"NegativeMenuCountReadsNone", "[global]\nlinkCount=1\nmenuCount=-3\n[menu1]\ntype=1\n",
     [](const LauncherConfig& c) { return int32_t(c.GetMenus().size()); }, 0},
    {"CountsReadTheirSections", "[global]\nlinkCount=1\nmenuCount=2\npicCount=3\ngameButtonCount=4\n",
     [](const LauncherConfig& c) {
       return int32_t(c.GetMenus().size() * 100 + c.GetGamePics().size() * 10 + c.GetGameButtons().size());
     },
     234},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ConfigValues : public ::testing::TestWithParam<ValueCase> {};

// Both steps are asserted, since some getters index into lists that a failed parse leaves empty.
TEST_P(ConfigValues, Read) {
  LauncherConfig config;
  ASSERT_TRUE(Load(config, GetParam().ini));
  ASSERT_TRUE(config.ParseConfig());
  EXPECT_EQ(GetParam().get(config), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                           // Becomes the last part of the test name, so case names must be unique
                           // and hold just letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(LauncherConfig, SectionAndKeyNamesIgnoreCase) {
  LauncherConfig config;
  // [link1] is left out on purpose: sections count from 1 and the vector from 0, so [LINK2] must
  // land at index 1 even when the section before it is missing.
  ASSERT_TRUE(Load(config, "[GLOBAL]\nLinkCount=2\nMINGAMEWIDTH=1024\n[LINK2]\nTYPE=4\n"));
  ASSERT_TRUE(config.ParseConfig());
  EXPECT_EQ(config.GetLinkCount(), 2);
  ASSERT_EQ(config.GetLinks().size(), 2u);
  EXPECT_EQ(config.GetLinks()[1].type, 4);
  EXPECT_EQ(config.GetSettings().minGameWidth, 1024);
}

TEST(LauncherConfig, CountedSectionsThatAreMissingGetDefaults) {
  LauncherConfig config;
  ASSERT_TRUE(Load(config, "[global]\nlinkCount=3\n[link3]\nurl=http://x/\ntype=4\nwidth=640\n"));
  ASSERT_TRUE(config.ParseConfig());
  const std::vector<LinkEntry>& links = config.GetLinks();
  ASSERT_EQ(links.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(links[i].url, "_blank") << i;
    // Or-ing the five numbers gives 0 only if each of them is 0, so one check covers them all.
    EXPECT_EQ(links[i].x | links[i].y | links[i].width | links[i].height | links[i].type, 0) << i;
  }
  EXPECT_EQ(links[2].url, "http://x/");
  EXPECT_EQ(links[2].type, 4);
  EXPECT_EQ(links[2].width, 640);
}

TEST(LauncherConfig, LinkCountBelowOneFailsWithEmptyLists) {
  // Absent, zero, negative, empty and non-numeric. The first shows that a missing linkCount does
  // not fall back to a usable number.
  const char* const linkCountLines[] = {"", "linkCount=0\n", "linkCount=-1\n", "linkCount=\n",
                                        "linkCount=abc\n"};
  for (const char* line : linkCountLines) {
    LauncherConfig config;
    // A good parse first, so that stale lists would show.
    ASSERT_TRUE(Load(config, "[global]\nlinkCount=1\nmenuCount=1\npicCount=1\ngameButtonCount=1\n"));
    ASSERT_TRUE(config.ParseConfig());
    ASSERT_EQ(config.GetLinks().size(), 1u);

    // Reuses the same object. The other counts stay valid, so linkCount alone causes the failure,
    // and the menus, pictures and buttons must be emptied along with the links.
    ASSERT_TRUE(Load(config, std::string("[global]\n") + line +
                                 "menuCount=1\npicCount=1\ngameButtonCount=1\n[link1]\n[menu1]\n"));
    EXPECT_FALSE(config.ParseConfig()) << line;
    EXPECT_TRUE(config.GetLinks().empty()) << line;
    EXPECT_TRUE(config.GetMenus().empty()) << line;
    EXPECT_TRUE(config.GetGamePics().empty()) << line;
    EXPECT_TRUE(config.GetGameButtons().empty()) << line;
  }
}

TEST(LauncherConfig, CountsAboveTheLimitReadTheLimit) {
  EXPECT_EQ(ClampSectionCount(100000), 99999);
  EXPECT_EQ(ClampSectionCount(INT32_MAX), 99999);
  EXPECT_EQ(ClampSectionCount(99999), 99999);
  EXPECT_EQ(ClampSectionCount(1), 1);
  EXPECT_EQ(ClampSectionCount(0), 0);
  EXPECT_EQ(ClampSectionCount(INT32_MIN), 0);

  LauncherConfig config;
  ASSERT_TRUE(Load(config,
                   "[global]\nlinkCount=100000\n[link99999]\nurl=last\n[link100000]\n"
                   "url=beyond\n"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(config.ParseConfig());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(config.GetLinkCount(), 100000);
  ASSERT_EQ(config.GetLinks().size(), 99999u);
  EXPECT_EQ(config.GetLinks().back().url, "last");
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

TEST(LauncherConfig, OverlongValuesAreCut) {
  const std::string title(200, 'T');
  const std::string tips(40, 'p');
  LauncherConfig config;
  ASSERT_TRUE(Load(config, "[global]\nlinkCount=1\ngameButtonCount=1\ntitle=" + title +
                               "\n[gamebutton1]\ntips=" + tips + "\n"));
  ASSERT_TRUE(config.ParseConfig());
  // The title keeps 127 of its 200 bytes and the tips below keep 31 of 40.
  EXPECT_EQ(config.GetSettings().title, title.substr(0, 127));
  EXPECT_EQ(config.GetGameButtons().at(0).tips, tips.substr(0, 31));
  // The reader itself keeps the whole value.
  EXPECT_EQ(config.GetString("global", "title", ""), title);
}

// GBK bytes, including trail bytes that are ASCII punctuation ('\\', ']'),
// pass through the reader untouched.
TEST(LauncherConfig, GbkValuesPassThroughUnchanged) {
  const std::string value = "\xD6\xD0\xCE\xC4 \x81\x5C\x95\x5D\xB0\xA1";
  // 126 letters and one two-byte character make 128 bytes, one above the title's 127. The cut must
  // drop the whole character, leaving 126 bytes, and not keep its lone lead byte.
  const std::string longTitle = std::string(126, 'x') + "\xD6\xD0";
  LauncherConfig config;
  ASSERT_TRUE(Load(config, "[global]\nlinkCount=1\ninitname=" + value + "\ntitle=" + longTitle +
                               "\n[link1]\nurl=" + value + "\n"));
  ASSERT_TRUE(config.ParseConfig());
  EXPECT_EQ(config.GetSettings().initname, value);
  EXPECT_EQ(config.GetLinks().at(0).url, value);
  EXPECT_EQ(config.GetSettings().title, std::string(126, 'x'));
}

TEST(LauncherConfig, ByteOrderMarkBeforeSectionHeaderHidesTheHeader) {
  LauncherConfig config;
  // The three mark bytes stand before the bracket, so the first line is not taken as a header and
  // [global] does not exist. linkCount is then absent from it, which makes ParseConfig fail.
  ASSERT_TRUE(Load(config, "\xEF\xBB\xBF[global]\nlinkCount=1\ntitle=t\n[link1]\nurl=u\n"));
  EXPECT_FALSE(config.ParseConfig());
  EXPECT_TRUE(config.GetLinks().empty());
  EXPECT_EQ(config.GetString("global", "linkCount", "absent"), std::string("absent"));
  // The keys up to the next header belong to no section.
  EXPECT_EQ(config.GetString("", "linkCount", "absent"), std::string("1"));
  EXPECT_EQ(config.GetString("link1", "url", "absent"), std::string("u"));
}

TEST(LauncherConfig, ByteOrderMarkBeforeCommentDoesNoHarm) {
  // The second comment holds an equals sign, so it could pass for a key line once the mark hides
  // its "#". Either way it stands before the first header and cannot reach [global].
  for (const char* comment : {"; skin of the spring event\n", "# comment = with equals\n"}) {
    LauncherConfig config;
    ASSERT_TRUE(Load(config, std::string("\xEF\xBB\xBF") + comment +
                                 "[global]\nlinkCount=1\ntitle=\xD6\xD0\n[link1]\nurl=u\n"));
    ASSERT_TRUE(config.ParseConfig()) << comment;
    EXPECT_EQ(config.GetLinks().at(0).url, "u");
    EXPECT_EQ(config.GetSettings().title, "\xD6\xD0");
  }
}

TEST(LauncherConfig, GetStringAndGetInt) {
  LauncherConfig config;
  // No ParseConfig here: both lookups work straight from the loaded text. The fallback is for a
  // missing key or section; an empty value counts as present, giving "" or 0. For num, the leading
  // blank is skipped and reading stops at the x, giving -12.
  ASSERT_TRUE(Load(config, "[global]\nempty=\nnum= -12x\ntext=abc\n[Other]\nKey=v\n"));
  // GetString returns a C string, so the text is compared with STREQ; EXPECT_EQ on two such
  // pointers would compare addresses.
  EXPECT_STREQ(config.GetString("global", "text", "d"), "abc");
  EXPECT_STREQ(config.GetString("global", "missing", "d"), "d");
  EXPECT_STREQ(config.GetString("nosection", "text", "d"), "d");
  EXPECT_STREQ(config.GetString("global", "empty", "d"), "");
  EXPECT_STREQ(config.GetString("OTHER", "key", "d"), "v");
  EXPECT_EQ(config.GetInt("global", "num", 5), -12);
  EXPECT_EQ(config.GetInt("global", "empty", 5), 0);
  EXPECT_EQ(config.GetInt("global", "text", 5), 0);
  EXPECT_EQ(config.GetInt("global", "missing", 5), 5);
  EXPECT_EQ(config.GetInt("nosection", "num", 5), 5);
}

TEST(LauncherConfig, LoadingReplacesEarlierText) {
  LauncherConfig config;
  ASSERT_TRUE(Load(config, "[global]\nlinkCount=1\nport=81\n"));
  // The second text has no port, so 81 would show up again if the loads were merged.
  ASSERT_TRUE(Load(config, "[global]\nlinkCount=1\n"));
  ASSERT_TRUE(config.ParseConfig());
  EXPECT_EQ(config.GetSettings().port, 80);
}

}  // namespace
