// What the game window's buttons, settings menu, function keys and tray icon
// mean, as tables: the view looks an input up here and runs the action it
// gets back. Control and command numbers are those of the window's
// resources; message and key numbers are the Windows values under our own
// names, so this header needs no <windows.h>.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "config/virtual_keys.h"
#include "game/game_types.h"

constexpr int kGameBrowserControlId = 170;
constexpr int kGameLogoControlId = 300;
constexpr int kGameButtonIdBase = 180;     // a title-bar button's id is this + its type
constexpr int kSettingsMenuIdBase = 2034;  // a settings menu item's id is this + its type
constexpr int kDialogOkId = 1;             // IDOK
constexpr int kDialogCancelId = 2;         // IDCANCEL

// Button types with a meaning to the window; 1 and 12 are links the button
// opens itself, and 12's link can be replaced by page script.
constexpr int32_t kButtonLink = 1;
constexpr int32_t kButtonClose = 5;
constexpr int32_t kButtonMaximize = 6;
constexpr int32_t kButtonMinimize = 7;
constexpr int32_t kButtonBossKey = 8;
constexpr int32_t kButtonRestore = 10;
constexpr int32_t kButtonSettings = 11;
constexpr int32_t kButtonScriptLink = 12;

// Menu types with a meaning to the window; type 4 is an information line.
constexpr int32_t kMenuRestart = 1;
constexpr int32_t kMenuClearCache = 2;
constexpr int32_t kMenuFullScreen = 3;
constexpr int32_t kMenuVersionLine = 4;

enum class GameAction {
  None,
  Close,             // OnCancel: ask closeMsg, end the dialog on OK
  Maximize,          // MaximizeToWorkArea
  Minimize,          // ShowWindow SW_MINIMIZE
  HideToTray,        // the boss key
  Restore,           // RestoreNormalSize
  SettingsMenu,      // ShowSettingsMenu
  Restart,           // ConfirmAndRestart
  ClearCache,        // ConfirmAndClearCache
  ToggleFullScreen,  // ToggleFullScreen
};

GameAction ButtonAction(int32_t type);
GameAction MenuAction(int32_t type);

// Ids wrap like the 16-bit command ids they become; no type is rejected.
int32_t ButtonControlId(int32_t type);
int32_t MenuCommandId(int32_t type);

// The window's handling of WM_COMMAND: the button ids 185..191 it owns, the
// menu ids 2035..2037, and the dialog's own OK and cancel (both of which ask
// the close question). None for anything else, which goes on to the standard
// routing.
GameAction ActionForCommand(int32_t commandId);

// Slot k - 1 holds the action of function key Fk.
using ShortcutTable = std::array<GameAction, 12>;

// BindShortcutKeys: buttons of types 5, 8, 11, 7, 6, 10 in that order, then
// menu entries of types 2, 1, 3; a later binding replaces an earlier one for
// the same key, so menus win over buttons. Button entries bind whether or not
// their button could be created. shortCut outside 1..12 binds nothing.
ShortcutTable BindShortcutKeys(const std::vector<GameButtonEntry>& buttons,
                               const std::vector<MenuEntry>& menus);

// Key handling of WM_KEYDOWN for the window and all its children.
enum class KeyRoute {
  Dispatch,     // Enter, Escape: straight to the target window, so they
                // never become the dialog's OK or cancel
  FunctionKey,  // consumed; run the slot's action if it has one
  DialogKeys,   // the dialog's usual key processing
};
KeyRoute RouteKeyDown(uint32_t virtualKey);
// The bound action of a function key, None for an empty slot or another key.
GameAction ShortcutAction(const ShortcutTable& table, uint32_t virtualKey);

struct MenuItem {
  int32_t commandId = 0;
  std::string text;
};
// The settings menu, one item per entry in entry order; a type-4 entry shows
// its title immediately followed by the client's version.
std::vector<MenuItem> BuildSettingsMenu(const std::vector<MenuEntry>& menus, const std::string& version);
std::string MenuItemText(const MenuEntry& menu, const std::string& version);

// Tray icon: id, callback message (WM_USER + 1001) and its answers.
constexpr uint32_t kTrayIconId = 128;
constexpr uint32_t kTrayCallbackMessage = 0x7E9;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonUp = 0x0205;
enum class TrayResponse {
  NotOurs,     // another icon id: answer 1, do nothing
  ShowWindow,  // left click or double click: show the window, keep the icon
  CloseMenu,   // right click: the one-item close menu, then remove the icon
  Nothing,
};
TrayResponse TrayCallbackResponse(uint32_t iconId, uint32_t mouseMessage);
// The same answers for a click the view has named already.
TrayResponse TrayClickResponse(TrayClick click);
// The tray callback's mouse message as a click (the Win32 view's edge).
TrayClick TrayClickOfMessage(uint32_t mouseMessage);
