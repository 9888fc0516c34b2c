/*
 * Binds each configuration key to the struct member it fills, using constant tables of key,
 * pointer-to-member and default, plus a width for texts. One RecordLayout per record type joins a
 * section name to its tables. The same layouts are flattened, on first request, into the two lists
 * that TextFieldTable and IntegerKeyTable return. A row added to a member table therefore reaches
 * both uses without further edits.
 */
#include "config/config_layout.h"

namespace {

// 0xFFFFFF, all three colour bytes at 255, so it is white whichever end red is stored at.
constexpr int32_t kWhite = 16777215;

using G = GlobalSettings;
constexpr IntMember<G> kGlobalInts[] = {
    {"top", &G::top, 0},
    {"left", &G::left, 0},
    {"right", &G::right, 0},
    {"bottom", &G::bottom, 0},
    {"topLeftImage", &G::topLeftImage, 0},
    {"topRightImage", &G::topRightImage, 0},
    {"bottomLeftImage", &G::bottomLeftImage, 0},
    {"bottomRight", &G::bottomRight, 0},
    {"topImage", &G::topImage, 0},
    {"leftImage", &G::leftImage, 0},
    {"logx", &G::logx, 0},
    {"logy", &G::logy, 0},
    {"titlex", &G::titlex, 0},
    {"titley", &G::titley, 0},
    {"titleWidth", &G::titleWidth, 0},
    {"titleHeight", &G::titleHeight, 0},
    {"htmlHeadHeight", &G::htmlHeadHeight, 0},
    {"force", &G::force, 0},
    {"port", &G::port, 80},
    {"titleColor", &G::titleColor, kWhite},
    {"loginCenterColor", &G::loginCenterColor, kWhite},
    {"minGameWidth", &G::minGameWidth, 800},
    {"minGameHeight", &G::minGameHeight, 600},
    {"browserMode", &G::browserMode, 11001},
    {"gpuRendering", &G::gpuRendering, 1},
};
// The quoted key is independent of the member's name: "notityTitle" fills notifyTitle. Renaming a
// member leaves the file format alone, while editing a key changes it.
constexpr TextMember<G> kGlobalTexts[] = {
    {"title", &G::title, 128, ""},
    {"from", &G::from, 64, ""},
    {"initname", &G::initname, 64, ""},
    {"firstUrl", &G::firstUrl, 128, ""},
    {"notityTitle", &G::notifyTitle, 64, ""},
    {"notifyCloseTitle", &G::notifyCloseTitle, 64, ""},
    {"clearFlashTitle", &G::clearFlashTitle, 64, ""},
    {"clearFlashMsg", &G::clearFlashMsg, 128, ""},
    {"versionUrl", &G::versionUrl, 128, ""},
    {"exeUrl", &G::exeUrl, 128, ""},
    {"server", &G::server, 64, ""},
    {"version", &G::version, 64, ""},
    {"closeMsg", &G::closeMsg, 64, ""},
    {"updateKey", &G::updateKey, 128, ""},
    {"ipLookupUrl", &G::ipLookupUrl, 256, ""},
    {"bridgeHosts", &G::bridgeHosts, 256, ""},
    {"handOffHosts", &G::handOffHosts, 256, ""},
    {"engine", &G::engine, 16, ""},
};

using L = LinkEntry;
constexpr IntMember<L> kLinkInts[] = {
    {"x", &L::x, 0},           {"y", &L::y, 0},       {"width", &L::width, 0},
    {"height", &L::height, 0}, {"type", &L::type, 0},
};
constexpr TextMember<L> kLinkTexts[] = {
    {"url", &L::url, 256, "_blank"},
};

using P = GamePicEntry;
// Pictures have no text keys, so kGamePicLayout carries a null text table with count 0.
constexpr IntMember<P> kGamePicInts[] = {
    {"x", &P::x, 0},
    {"y", &P::y, 0},
    {"width", &P::width, 0},
    {"height", &P::height, 0},
    {"interval", &P::interval, 0},
    {"count", &P::count, 0},
};

using B = GameButtonEntry;
constexpr IntMember<B> kGameButtonInts[] = {
    {"x", &B::x, 0},
    {"y", &B::y, 0},
    {"type", &B::type, 0},
    {"image", &B::image, 0},
    {"color", &B::color, kWhite},
    {"shortCut", &B::shortCut, 0},
};
constexpr TextMember<B> kGameButtonTexts[] = {
    {"title", &B::title, 32, ""},
    {"url", &B::url, 256, ""},
    {"tips", &B::tips, 32, ""},
};

using M = MenuEntry;
constexpr IntMember<M> kMenuInts[] = {
    {"type", &M::type, 0},
    {"shortCut", &M::shortCut, 0},
};
constexpr TextMember<M> kMenuTexts[] = {
    {"title", &M::title, 32, ""},
};

// Takes the array by reference so that N is deduced from its rows; a plain pointer would not
// compile, which keeps a wrong count out of the layouts.
template <class T, size_t N>
constexpr size_t CountOf(const T (&)[N]) {
  return N;
}

// Drops the member pointers and repeats the layout's section in each row, so the link table's text
// row becomes {"link", "url", 256, "_blank"}. A count of 0 skips its loop, so a null table is
// never read.
template <class Record>
void AddRows(const RecordLayout<Record>& layout, std::vector<TextFieldInfo>& texts,
             std::vector<IntegerKeyInfo>& ints) {
  for (size_t i = 0; i < layout.textCount; ++i) {
    const TextMember<Record>& t = layout.texts[i];
    texts.push_back({layout.section, t.key, t.width, t.defaultValue});
  }
  for (size_t i = 0; i < layout.intCount; ++i) {
    ints.push_back({layout.section, layout.ints[i].key, layout.ints[i].defaultValue});
  }
}

// The flattened lists, filled once by the constructor: first the [global] keys that have no
// GlobalSettings member, then the rows of each layout. With the present tables that gives 24 texts
// (1 + 18 + 1 + 3 + 1) and 56 integers (4 + 8 + 25 + 5 + 6 + 6 + 2).
struct Tables {
  std::vector<TextFieldInfo> texts;
  std::vector<IntegerKeyInfo> ints;

  Tables() {
    // Keys without a member are in no layout, so AddRows cannot supply them; a new one must be
    // added here by hand to be published.
    texts.push_back({kGlobalSection, kGameHeaderKey, kGameHeaderWidth, ""});
    for (const char* key : {kLinkCountKey, kMenuCountKey, kPicCountKey, kGameButtonCountKey}) {
      ints.push_back({kGlobalSection, key, 0});
    }
    // The eight edge images share one default, kEdgeImageDefault, unlike the layout rows, which
    // each carry their own.
    for (const char* key : kEdgeImageKeys) {
      ints.push_back({kGlobalSection, key, kEdgeImageDefault});
    }
    AddRows(kGlobalLayout, texts, ints);
    AddRows(kLinkLayout, texts, ints);
    AddRows(kGamePicLayout, texts, ints);
    AddRows(kGameButtonLayout, texts, ints);
    AddRows(kMenuLayout, texts, ints);
  }
};

// The function-local static is built on the first call, and the language makes that safe when
// several threads arrive together. Later calls return the same object.
const Tables& AllTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declarations in
// the header are what let other files link to these layouts.
const RecordLayout<GlobalSettings> kGlobalLayout = {kGlobalSection, kGlobalTexts, CountOf(kGlobalTexts),
                                                    kGlobalInts, CountOf(kGlobalInts)};
const RecordLayout<LinkEntry> kLinkLayout = {"link", kLinkTexts, CountOf(kLinkTexts), kLinkInts,
                                             CountOf(kLinkInts)};
const RecordLayout<GamePicEntry> kGamePicLayout = {"gamePic", nullptr, 0, kGamePicInts,
                                                   CountOf(kGamePicInts)};
const RecordLayout<GameButtonEntry> kGameButtonLayout = {
    "gamebutton", kGameButtonTexts, CountOf(kGameButtonTexts), kGameButtonInts, CountOf(kGameButtonInts)};
const RecordLayout<MenuEntry> kMenuLayout = {"menu", kMenuTexts, CountOf(kMenuTexts), kMenuInts,
                                             CountOf(kMenuInts)};

// The bound of 8 has to agree with the header's declaration.
const char* const kEdgeImageKeys[8] = {"edgeImage1", "edgeImage2", "edgeImage3", "edgeImage4",
                                       "edgeImage5", "edgeImage6", "edgeImage7", "edgeImage8"};

// Returns a reference to the shared list, which stays unchanged once built, so callers may keep it
// without copying.
const std::vector<TextFieldInfo>& TextFieldTable() { return AllTables().texts; }

const std::vector<IntegerKeyInfo>& IntegerKeyTable() { return AllTables().ints; }
