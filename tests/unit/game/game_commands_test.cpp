/*
 * Checks how command ids, function keys, key presses and tray messages are turned into game
 * actions. Buttons and menu entries from the skin carry a type; the type gives a command id, and
 * ActionForCommand turns the id into an action. BindShortcutKeys takes the same entries and fills
 * a table with one slot for each of F1 to F12, which ShortcutAction reads by virtual key code.
 * Where entries compete for a key, the order of binding decides, so several cases exist only to
 * pin that order.
 */
#include "game/game_commands.h"

#include <climits>
#include <map>

#include <gtest/gtest.h>

#include "sample_skin.h"

namespace {

// The shortcut defaults to 0, which binds no key, so tests about ids and texts can leave it out.
MenuEntry Menu(const char* title, int32_t type, int32_t shortCut = 0) {
  MenuEntry menu;
  menu.title = title;
  menu.type = type;
  menu.shortCut = shortCut;
  return menu;
}

// --- Command ids ------------------------------------------------------------

struct CommandCase {
  int32_t id;
  GameAction expected;
};

TEST(CommandTable, ButtonMenuAndDialogIds) {
  // A button's id is 180 plus its type and a menu entry's is 2034 plus its type: button type 5
  // gives 185, Close, and menu type 1 gives 2035, Restart. The ids 180 and 2034 themselves belong
  // to type 0 and do nothing.
  const CommandCase cases[] = {
      {181, GameAction::None},  // link button: the button opens its URL itself
      {185, GameAction::Close},
      {186, GameAction::Maximize},
      {187, GameAction::Minimize},
      {188, GameAction::HideToTray},
      {189, GameAction::None},
      {190, GameAction::Restore},
      {191, GameAction::SettingsMenu},
      {192, GameAction::None},  // script link button
      {180, GameAction::None},
      {2034, GameAction::None},
      {2035, GameAction::Restart},
      {2036, GameAction::ClearCache},
      {2037, GameAction::ToggleFullScreen},
      {2038, GameAction::None},  // the version line
      {1, GameAction::Close},    // OnOK asks too
      {2, GameAction::Close},    // cancel, the system close and the tray item
      {0, GameAction::None},
      {INT_MIN, GameAction::None},
      {INT_MAX, GameAction::None},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ActionForCommand(c.id), c.expected);
  }
  EXPECT_EQ(ButtonControlId(12), 192);
  EXPECT_EQ(MenuCommandId(4), 2038);
  // INT_MAX + 1 wraps to INT_MIN, and the remaining 179 of the 180 are added to that.
  EXPECT_EQ(ButtonControlId(INT_MAX), INT_MIN + 179) << "wraps, never overflows";
}

// --- BindShortcutKeys -------------------------------------------------------

struct BindingCase {
  const char* name;
  std::vector<GameButtonEntry> buttons;
  std::vector<MenuEntry> menus;
  std::map<int, GameAction> expected;  // key number -> action; all others empty
};

TEST(BindShortcutKeysTest, Cases) {
  // In Button the third argument is the type and the last one the key. Types are bound one after
  // the other and a later one overwrites an earlier one. Key 1 is wanted by types 8 and 5; 5 is
  // bound first as Close, then 8 replaces it, so HideToTray is left. Menus follow after all
  // buttons: on key 6 type 2 is bound before type 1, which leaves Restart.
  const BindingCase cases[] = {
      {"menus and a button",
       {Button(-28, 2, 8, 1, 9)},
       {Menu("restart", 1, 5), Menu("full screen", 3, 11)},
       {{5, GameAction::Restart}, {9, GameAction::HideToTray}, {11, GameAction::ToggleFullScreen}}},
      {"F5 restart over close: menus are bound last",
       {Button(-28, 2, 5, 1, 5)},
       {Menu("restart", 1, 5)},
       {{5, GameAction::Restart}}},
      {"two boss keys",
       {Button(-28, 2, 8, 1, 8), Button(-56, 2, 8, 1, 9)},
       {},
       {{8, GameAction::HideToTray}, {9, GameAction::HideToTray}}},
      // Each key holds a pair of neighbours in the binding order, the later
      // one listed first, so entry order would pick the other.
      {"button types bind in the order 5 8 11 7 6 10, not in entry order",
       {Button(0, 0, 8, 1, 1), Button(0, 0, 5, 1, 1), Button(0, 0, 11, 1, 2), Button(0, 0, 8, 1, 2),
        Button(0, 0, 7, 1, 3), Button(0, 0, 11, 1, 3), Button(0, 0, 6, 1, 4), Button(0, 0, 7, 1, 4),
        Button(0, 0, 10, 1, 5), Button(0, 0, 6, 1, 5)},
       {},
       {{1, GameAction::HideToTray},
        {2, GameAction::SettingsMenu},
        {3, GameAction::Minimize},
        {4, GameAction::Maximize},
        {5, GameAction::Restore}}},
      {"menu types bind in the order 2 1 3",
       {},
       {Menu("restart", 1, 6), Menu("clear", 2, 6), Menu("fs", 3, 7), Menu("restart", 1, 7)},
       {{6, GameAction::Restart}, {7, GameAction::ToggleFullScreen}}},
      {"keys 1 and 12 are the ends of the range",
       {Button(0, 0, 6, 1, 1)},
       {Menu("clear", 2, 12)},
       {{1, GameAction::Maximize}, {12, GameAction::ClearCache}}},
      {"0, 13 and negative bind nothing",
       {Button(0, 0, 5, 1, 0), Button(0, 0, 8, 1, 13), Button(0, 0, 11, 1, -1)},
       {Menu("restart", 1, 0), Menu("clear", 2, 13), Menu("fs", 3, -12)},
       {}},
      {"links, the version line and unknown types bind nothing",
       {Button(0, 0, 1, 1, 2), Button(0, 0, 12, 1, 3), Button(0, 0, 9, 1, 4)},
       {Menu("V", 4, 5), Menu("?", 0, 6), Menu("?", 7, 7)},
       {}},
      {"a button without a picture still binds",
       {Button(0, 0, 11, 0, 2)},
       {},
       {{2, GameAction::SettingsMenu}}},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ShortcutTable table = BindShortcutKeys(c.buttons, c.menus);
    // All twelve keys are checked and not just the expected ones, so a stray binding fails as
    // well. Each is read twice, by slot and by virtual key: F5 is slot 4 and code 0x74.
    for (int key = 1; key <= 12; ++key) {
      const auto it = c.expected.find(key);
      const GameAction expected = it == c.expected.end() ? GameAction::None : it->second;
      EXPECT_EQ(table[static_cast<size_t>(key - 1)], expected) << "F" << key;
      EXPECT_EQ(ShortcutAction(table, kVkF1 + static_cast<uint32_t>(key) - 1), expected) << "F" << key;
    }
  }
}

struct KeyCase {
  uint32_t vk;
  KeyRoute route;
};

TEST(KeyHandling, EnterAndEscapeBypassTheDialogFunctionKeysAreConsumed) {
  // The function key range is tested at both ends, 0x70 and 0x7B, and one step outside each of
  // them.
  const KeyCase cases[] = {
      {0x0D, KeyRoute::Dispatch},    {0x1B, KeyRoute::Dispatch},
      {0x70, KeyRoute::FunctionKey}, {0x7B, KeyRoute::FunctionKey},
      {0x6F, KeyRoute::DialogKeys},  {0x7C, KeyRoute::DialogKeys},  // '/' on the pad, F13
      {0x09, KeyRoute::DialogKeys},  {0x41, KeyRoute::DialogKeys},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(RouteKeyDown(c.vk), c.route);
  }
  ShortcutTable table{};
  // With every slot filled, None can only come from the range check and not from an empty slot.
  table.fill(GameAction::Restart);
  EXPECT_EQ(ShortcutAction(table, 0x7C), GameAction::None) << "F13 has no slot";
  EXPECT_EQ(ShortcutAction(table, 0x6F), GameAction::None);
}

TEST(SettingsMenu, ItemsInEntryOrderVersionLineCarriesTheVersion) {
  // The types are out of numerical order, so sorted items would fail. Type 9 is unknown but still
  // gets an item, with id 2034 + 9 = 2043. Only type 4 has the version added to its title, giving
  // "V1.0".
  const std::vector<MenuEntry> menus = {Menu("Restart", 1), Menu("V", 4), Menu("Clear", 2), Menu("Odd", 9)};
  const std::vector<MenuItem> items = BuildSettingsMenu(menus, "1.0");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].commandId, 2035);
  EXPECT_EQ(items[0].text, "Restart");
  EXPECT_EQ(items[1].commandId, 2038);
  EXPECT_EQ(items[1].text, "V1.0");
  EXPECT_EQ(items[2].commandId, 2036);
  EXPECT_EQ(items[2].text, "Clear");
  EXPECT_EQ(items[3].commandId, 2043);
  EXPECT_EQ(items[3].text, "Odd");
  // Choosing the version line does nothing, although it is an item with an id of its own.
  EXPECT_EQ(ActionForCommand(items[1].commandId), GameAction::None);
}

// --- Tray icon --------------------------------------------------------------

TEST(TrayCallback, OnlyOurIconAndOnlyButtonUps) {
  // The icon id is checked before the message: the same left button release counts for icon 128
  // and is turned away for 127.
  EXPECT_EQ(TrayCallbackResponse(127, kWmLButtonUp), TrayResponse::NotOurs);
  EXPECT_EQ(TrayCallbackResponse(128, kWmLButtonUp), TrayResponse::ShowWindow);
  // A double-click shows the window too, and is the one message here other than a button release
  // that gets a response.
  EXPECT_EQ(TrayCallbackResponse(128, kWmLButtonDblClk), TrayResponse::ShowWindow);
  EXPECT_EQ(TrayCallbackResponse(128, kWmRButtonUp), TrayResponse::CloseMenu);
  EXPECT_EQ(TrayCallbackResponse(128, 0x0200), TrayResponse::Nothing);  // move
  EXPECT_EQ(TrayCallbackResponse(128, 0x0201), TrayResponse::Nothing);  // left down
  EXPECT_EQ(TrayCallbackResponse(128, 0x0204), TrayResponse::Nothing);  // right down
}

}  // namespace
