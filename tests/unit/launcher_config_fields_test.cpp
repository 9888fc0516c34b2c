// Every key of cg.txt against the field it must fill, its default and its
// width, from a table written out here independently of the reader's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "config/launcher_config.h"

namespace {

using IntGetter = int32_t (*)(const LauncherConfig&);
using TextGetter = const std::string& (*)(const LauncherConfig&);

// One integer key as the test expects it. The getter reads the parsed value through the public
// interface, so a row ties the key's name in the file to the member it must land in.
struct IntField {
  const char* section;  // "global" or the prefix of a numbered section
  const char* key;
  int32_t defaultValue;
  IntGetter get;
};

// The same for a text key, with the size of its field added.
struct TextField {
  const char* section;
  const char* key;
  // Counts the terminator, so a value keeps at most width - 1 bytes: 63 for a width of 64.
  size_t width;
  const char* defaultValue;
  TextGetter get;
};

constexpr int32_t kWhite = 16777215;

#define GLOBAL_INT(f, d)                                                       \
  {                                                                            \
    "global", #f, d, [](const LauncherConfig& c) { return c.GetSettings().f; } \
  }
#define EDGE(n, i)                                                                            \
  {                                                                                           \
    "global", "edgeImage" #n, 9, [](const LauncherConfig& c) { return c.GetEdgeImages()[i]; } \
  }
#define LIST_INT(sec, list, f, d)                                        \
  {                                                                      \
    sec, #f, d, [](const LauncherConfig& c) { return c.list().at(0).f; } \
  }

const IntField kIntFields[] = {
    GLOBAL_INT(top, 0),
    GLOBAL_INT(left, 0),
    GLOBAL_INT(right, 0),
    GLOBAL_INT(bottom, 0),
    GLOBAL_INT(topLeftImage, 0),
    GLOBAL_INT(topRightImage, 0),
    GLOBAL_INT(bottomLeftImage, 0),
    GLOBAL_INT(bottomRight, 0),
    GLOBAL_INT(topImage, 0),
    GLOBAL_INT(leftImage, 0),
    GLOBAL_INT(logx, 0),
    GLOBAL_INT(logy, 0),
    GLOBAL_INT(titlex, 0),
    GLOBAL_INT(titley, 0),
    GLOBAL_INT(titleWidth, 0),
    GLOBAL_INT(titleHeight, 0),
    GLOBAL_INT(htmlHeadHeight, 0),
    GLOBAL_INT(force, 0),
    GLOBAL_INT(port, 80),
    GLOBAL_INT(titleColor, kWhite),
    GLOBAL_INT(loginCenterColor, kWhite),
    GLOBAL_INT(minGameWidth, 800),
    GLOBAL_INT(minGameHeight, 600),
    GLOBAL_INT(browserMode, 11001),
    GLOBAL_INT(gpuRendering, 1),
    EDGE(1, 0),
    EDGE(2, 1),
    EDGE(3, 2),
    EDGE(4, 3),
    EDGE(5, 4),
    EDGE(6, 5),
    EDGE(7, 6),
    EDGE(8, 7),
    LIST_INT("link", GetLinks, x, 0),
    LIST_INT("link", GetLinks, y, 0),
    LIST_INT("link", GetLinks, width, 0),
    LIST_INT("link", GetLinks, height, 0),
    LIST_INT("link", GetLinks, type, 0),
    LIST_INT("gamePic", GetGamePics, x, 0),
    LIST_INT("gamePic", GetGamePics, y, 0),
    LIST_INT("gamePic", GetGamePics, width, 0),
    LIST_INT("gamePic", GetGamePics, height, 0),
    LIST_INT("gamePic", GetGamePics, interval, 0),
    LIST_INT("gamePic", GetGamePics, count, 0),
    LIST_INT("gamebutton", GetGameButtons, x, 0),
    LIST_INT("gamebutton", GetGameButtons, y, 0),
    LIST_INT("gamebutton", GetGameButtons, type, 0),
    LIST_INT("gamebutton", GetGameButtons, image, 0),
    LIST_INT("gamebutton", GetGameButtons, color, kWhite),
    LIST_INT("gamebutton", GetGameButtons, shortCut, 0),
    LIST_INT("menu", GetMenus, type, 0),
    LIST_INT("menu", GetMenus, shortCut, 0),
};

#define GLOBAL_TEXT(f, w)                                                                                \
  {                                                                                                      \
    "global", #f, w, "", [](const LauncherConfig& c) -> const std::string& { return c.GetSettings().f; } \
  }
#define LIST_TEXT(sec, list, f, w, d)                                                             \
  {                                                                                               \
    sec, #f, w, d, [](const LauncherConfig& c) -> const std::string& { return c.list().at(0).f; } \
  }

const TextField kTextFields[] = {
    {"global", "gameheader", 64, "",
     [](const LauncherConfig& c) -> const std::string& { return c.GetGameHeader(); }},
    GLOBAL_TEXT(title, 128),
    GLOBAL_TEXT(from, 64),
    GLOBAL_TEXT(initname, 64),
    GLOBAL_TEXT(firstUrl, 128),
    {"global", "notityTitle", 64, "",
     [](const LauncherConfig& c) -> const std::string& { return c.GetSettings().notifyTitle; }},
    GLOBAL_TEXT(notifyCloseTitle, 64),
    GLOBAL_TEXT(clearFlashTitle, 64),
    GLOBAL_TEXT(clearFlashMsg, 128),
    GLOBAL_TEXT(versionUrl, 128),
    GLOBAL_TEXT(exeUrl, 128),
    GLOBAL_TEXT(server, 64),
    GLOBAL_TEXT(version, 64),
    GLOBAL_TEXT(closeMsg, 64),
    GLOBAL_TEXT(updateKey, 128),
    GLOBAL_TEXT(ipLookupUrl, 256),
    GLOBAL_TEXT(bridgeHosts, 256),
    GLOBAL_TEXT(handOffHosts, 256),
    GLOBAL_TEXT(engine, 16),
    LIST_TEXT("link", GetLinks, url, 256, "_blank"),
    LIST_TEXT("gamebutton", GetGameButtons, title, 32, ""),
    LIST_TEXT("gamebutton", GetGameButtons, url, 256, ""),
    LIST_TEXT("gamebutton", GetGameButtons, tips, 32, ""),
    LIST_TEXT("menu", GetMenus, title, 32, ""),
};

// Kept apart from kIntFields because no getter reads them back here. BuildIni sets each to 1, so
// that one entry of every list exists.
const char* const kCountKeys[] = {"linkCount", "menuCount", "picCount", "gameButtonCount"};

std::string SectionName(const char* section) {
  // Numbered sections are counted from 1, so "link" becomes "link1"; "global" stands alone.
  return std::string(section) == "global" ? section : std::string(section) + "1";
}

// A file with one section of each kind; `intValue` and `textValue` give the
// line for each table row (nullopt leaves the key out).
std::string BuildIni(const std::function<std::optional<std::string>(size_t)>& intValue,
                     const std::function<std::optional<std::string>(size_t)>& textValue) {
  std::string ini;
  // A table row whose section is not in this list would never be written, so a new kind of section
  // has to be added here as well.
  for (const char* section : {"global", "link", "gamePic", "gamebutton", "menu"}) {
    ini += "[" + SectionName(section) + "]\n";
    if (std::string(section) == "global") {
      for (const char* count : kCountKeys) {
        ini += std::string(count) + "=1\n";
      }
    }
    for (size_t i = 0; i < std::size(kIntFields); ++i) {
      // The callback runs for every row in every section and the result is dropped where the
      // section differs, so it must depend on the index alone and not on how often it is called.
      const std::optional<std::string> v = intValue(i);
      if (v && std::string(kIntFields[i].section) == section) {
        ini += std::string(kIntFields[i].key) + "=" + *v + "\n";
      }
    }
    for (size_t i = 0; i < std::size(kTextFields); ++i) {
      const std::optional<std::string> v = textValue(i);
      if (v && std::string(kTextFields[i].section) == section) {
        ini += std::string(kTextFields[i].key) + "=" + *v + "\n";
      }
    }
  }
  return ini;
}

// The ASSERT macros return from the function they stand in, which must therefore return void. A
// failure here ends this helper, not the test that called it.
void LoadAndParse(LauncherConfig& config, const std::string& ini) {
  ASSERT_TRUE(config.LoadConfigData(ini.data(), ini.size()));
  ASSERT_TRUE(config.ParseConfig());
}

std::string Field(const char* section, const char* key) { return std::string(section) + "." + key; }

TEST(ConfigFields, EachIntegerKeyFillsItsOwnField) {
  LauncherConfig config;
  // Each row gets a number of its own, top 1000, left 1001 and port 1018. They run up to 1051 and
  // meet none of the defaults, so a key that is ignored, or one that fills its neighbour's field,
  // shows up. Keys such as x that occur in several sections are told apart in the same way.
  LoadAndParse(config, BuildIni([](size_t i) { return std::to_string(1000 + i); },
                                [](size_t) { return std::nullopt; }));
  for (size_t i = 0; i < std::size(kIntFields); ++i) {
    EXPECT_EQ(kIntFields[i].get(config), int32_t(1000 + i))
        << Field(kIntFields[i].section, kIntFields[i].key);
  }
}

TEST(ConfigFields, AbsentKeysGiveTheirDefaults) {
  LauncherConfig config;
  LoadAndParse(config, BuildIni([](size_t) { return std::nullopt; }, [](size_t) { return std::nullopt; }));
  for (const IntField& f : kIntFields) {
    EXPECT_EQ(f.get(config), f.defaultValue) << Field(f.section, f.key);
  }
  for (const TextField& f : kTextFields) {
    EXPECT_EQ(f.get(config), f.defaultValue) << Field(f.section, f.key);
  }
}

// Counted sections that are missing altogether give the same defaults.
TEST(ConfigFields, MissingSectionsGiveTheirDefaults) {
  LauncherConfig config;
  // Only the counts are given. Each list must still get its one entry, filled with defaults,
  // although link1, gamePic1, gamebutton1 and menu1 do not exist.
  LoadAndParse(config, "[global]\nlinkCount=1\nmenuCount=1\npicCount=1\ngameButtonCount=1\n");
  for (const IntField& f : kIntFields) {
    EXPECT_EQ(f.get(config), f.defaultValue) << Field(f.section, f.key);
  }
  for (const TextField& f : kTextFields) {
    EXPECT_EQ(f.get(config), f.defaultValue) << Field(f.section, f.key);
  }
}

// A key that is present but has no usable number is not treated as absent: "port=" gives 0, not
// 80. "0xFF" also reads as 0, since decimal reading stops at the x.
TEST(ConfigFields, EmptyOrNonDecimalIntegerValuesReadZero) {
  for (const char* value : {"", "0xFF", "abc"}) {
    LauncherConfig config;
    LoadAndParse(config, BuildIni([value](size_t) { return std::string(value); },
                                  [](size_t) { return std::nullopt; }));
    for (const IntField& f : kIntFields) {
      EXPECT_EQ(f.get(config), 0) << Field(f.section, f.key) << " = \"" << value << '"';
    }
  }
}

// Distinct overlong values, so that a field filled from the wrong key or cut
// to the wrong width shows.
TEST(ConfigFields, EachTextKeyFillsItsOwnFieldCutToItsWidth) {
  auto longValue = [](size_t i) {
    const TextField& f = kTextFields[i];
    // The key's name and a letter for the row make each value unique, which matters for title: it
    // occurs in three sections, with b, s and v as fillers. The extra 30 characters make sure
    // every value is longer than its field. The 22 rows use the letters a to v, so a table longer
    // than 26 rows would run past z.
    return std::string(f.key) + "-" + std::string(f.width + 30, static_cast<char>('a' + i));
  };
  LauncherConfig config;
  LoadAndParse(config, BuildIni([](size_t) { return std::nullopt; }, longValue));
  for (size_t i = 0; i < std::size(kTextFields); ++i) {
    const TextField& f = kTextFields[i];
    // For the title of a gamebutton, width 32, this expects "title-" and 25 times s, 31 bytes in
    // all.
    EXPECT_EQ(f.get(config), longValue(i).substr(0, f.width - 1)) << Field(f.section, f.key);
  }
}

// Tools checking a cg.txt rely on the published tables being complete.
TEST(ConfigFields, PublishedTablesListEveryKey) {
  const std::vector<TextFieldInfo>& texts = TextFieldTable();
  ASSERT_EQ(texts.size(), std::size(kTextFields));
  for (const TextField& f : kTextFields) {
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const TextFieldInfo& s) {
      return std::string(s.section) == f.section && std::string(s.key) == f.key;
    });
    ASSERT_NE(it, texts.end()) << Field(f.section, f.key);
    EXPECT_EQ(it->width, f.width) << Field(f.section, f.key);
    EXPECT_STREQ(it->defaultValue, f.defaultValue) << Field(f.section, f.key);
  }

  const std::vector<IntegerKeyInfo>& ints = IntegerKeyTable();
  ASSERT_EQ(ints.size(), std::size(kIntFields) + std::size(kCountKeys));
  auto find = [&](const std::string& section, const std::string& key) {
    return std::find_if(ints.begin(), ints.end(),
                        [&](const IntegerKeyInfo& s) { return s.section == section && s.key == key; });
  };
  for (const IntField& f : kIntFields) {
    const auto it = find(f.section, f.key);
    ASSERT_NE(it, ints.end()) << Field(f.section, f.key);
    EXPECT_EQ(it->defaultValue, f.defaultValue) << Field(f.section, f.key);
  }
  for (const char* key : kCountKeys) {
    EXPECT_NE(find("global", key), ints.end()) << key;
  }
}

}  // namespace
