// Which key fills which field: the one place that names the keys of cg.txt,
// their widths and defaults. LauncherConfig reads through these tables, and
// TextFieldTable/IntegerKeyTable (launcher_config.h) publish them to
// launcher-pack, so what the tool checks cannot drift from what is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/launcher_config.h"

template <class Record>
struct TextMember {
  const char* key;
  std::string Record::*member;
  size_t width;
  const char* defaultValue;
};

template <class Record>
struct IntMember {
  const char* key;
  int32_t Record::*member;
  int32_t defaultValue;
};

template <class Record>
struct RecordLayout {
  const char* section;  // "global", or the prefix of numbered sections
  const TextMember<Record>* texts;
  size_t textCount;
  const IntMember<Record>* ints;
  size_t intCount;
};

extern const RecordLayout<GlobalSettings> kGlobalLayout;
extern const RecordLayout<LinkEntry> kLinkLayout;
extern const RecordLayout<GamePicEntry> kGamePicLayout;
extern const RecordLayout<GameButtonEntry> kGameButtonLayout;
extern const RecordLayout<MenuEntry> kMenuLayout;

// [global] keys kept outside GlobalSettings.
constexpr const char* kGlobalSection = "global";
constexpr const char* kGameHeaderKey = "gameheader";
constexpr size_t kGameHeaderWidth = 64;
constexpr const char* kLinkCountKey = "linkCount";
constexpr const char* kMenuCountKey = "menuCount";
constexpr const char* kPicCountKey = "picCount";
constexpr const char* kGameButtonCountKey = "gameButtonCount";
constexpr int32_t kEdgeImageDefault = 9;
extern const char* const kEdgeImageKeys[8];
