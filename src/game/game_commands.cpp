#include "game/game_commands.h"

namespace {

// Signed overflow is undefined in C++, so the sum is made unsigned: base 180 with type 2147483647
// gives -2147483469.
int32_t WrappingAdd(int32_t base, int32_t type) {
  return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(type));
}

}  // namespace

GameAction ButtonAction(int32_t type) {
  switch (type) {
    case kButtonClose:
      return GameAction::Close;
    case kButtonMaximize:
      return GameAction::Maximize;
    case kButtonMinimize:
      return GameAction::Minimize;
    case kButtonBossKey:
      return GameAction::HideToTray;
    case kButtonRestore:
      return GameAction::Restore;
    case kButtonSettings:
      return GameAction::SettingsMenu;
    default:
      return GameAction::None;
  }
}

GameAction MenuAction(int32_t type) {
  switch (type) {
    case kMenuRestart:
      return GameAction::Restart;
    case kMenuClearCache:
      return GameAction::ClearCache;
    case kMenuFullScreen:
      return GameAction::ToggleFullScreen;
    default:
      return GameAction::None;
  }
}

int32_t ButtonControlId(int32_t type) { return WrappingAdd(kGameButtonIdBase, type); }

int32_t MenuCommandId(int32_t type) { return WrappingAdd(kSettingsMenuIdBase, type); }

GameAction ActionForCommand(int32_t commandId) {
  if (commandId == kDialogOkId || commandId == kDialogCancelId) {
    return GameAction::Close;
  }
  // Dispatch is by id alone, as for any command: whatever sends 2035 asks to
  // restart, even a button whose odd type happens to give that id.
  if (commandId >= kSettingsMenuIdBase) {
    // The menu range must be tested first, since its ids also pass the button test below: 2036
    // gives type 2, ClearCache, but as a button it would be type 1856 and do nothing.
    return MenuAction(commandId - kSettingsMenuIdBase);
  }
  if (commandId >= kGameButtonIdBase) {
    return ButtonAction(commandId - kGameButtonIdBase);
  }
  return GameAction::None;
}

ShortcutTable BindShortcutKeys(const std::vector<GameButtonEntry>& buttons,
                               const std::vector<MenuEntry>& menus) {
  ShortcutTable table{};
  table.fill(GameAction::None);
  auto bind = [&table](int32_t shortCut, GameAction action) {
    // Checked before the subtraction, because a shortCut of 0 would become a huge index.
    if (shortCut >= 1 && shortCut <= 12) {
      table[static_cast<size_t>(shortCut - 1)] = action;
    }
  };
  // The order decides which binding survives when two share a key.
  static const int32_t kButtonOrder[] = {kButtonClose,    kButtonBossKey,  kButtonSettings,
                                         kButtonMinimize, kButtonMaximize, kButtonRestore};
  // Type order is the outer loop, so the order of entries matters only within one type, where the
  // last one wins.
  for (int32_t type : kButtonOrder) {
    for (const GameButtonEntry& button : buttons) {
      if (button.type == type) {
        bind(button.shortCut, ButtonAction(type));
      }
    }
  }
  static const int32_t kMenuOrder[] = {kMenuClearCache, kMenuRestart, kMenuFullScreen};
  for (int32_t type : kMenuOrder) {
    for (const MenuEntry& menu : menus) {
      if (menu.type == type) {
        bind(menu.shortCut, MenuAction(type));
      }
    }
  }
  return table;
}

KeyRoute RouteKeyDown(uint32_t virtualKey) {
  if (virtualKey == kVkReturn || virtualKey == kVkEscape) {
    return KeyRoute::Dispatch;
  }
  if (virtualKey >= kVkF1 && virtualKey <= kVkF12) {
    return KeyRoute::FunctionKey;
  }
  return KeyRoute::DialogKeys;
}

GameAction ShortcutAction(const ShortcutTable& table, uint32_t virtualKey) {
  // Guards the index below; F3 reads slot 2.
  if (virtualKey < kVkF1 || virtualKey > kVkF12) {
    return GameAction::None;
  }
  return table[virtualKey - kVkF1];
}

std::string MenuItemText(const MenuEntry& menu, const std::string& version) {
  if (menu.type == kMenuVersionLine) {
    return menu.title + version;
  }
  return menu.title;
}

std::vector<MenuItem> BuildSettingsMenu(const std::vector<MenuEntry>& menus, const std::string& version) {
  std::vector<MenuItem> items;
  items.reserve(menus.size());
  for (const MenuEntry& menu : menus) {
    // No entry is dropped: type 4 gets id 2038, which MenuAction maps to None, so choosing it does
    // nothing.
    items.push_back(MenuItem{MenuCommandId(menu.type), MenuItemText(menu, version)});
  }
  return items;
}

TrayResponse TrayCallbackResponse(uint32_t iconId, uint32_t mouseMessage) {
  if (iconId != kTrayIconId) return TrayResponse::NotOurs;
  return TrayClickResponse(TrayClickOfMessage(mouseMessage));
}

TrayClick TrayClickOfMessage(uint32_t mouseMessage) {
  switch (mouseMessage) {
    case kWmLButtonUp:
      return TrayClick::LeftClick;
    case kWmLButtonDblClk:
      return TrayClick::DoubleClick;
    case kWmRButtonUp:
      return TrayClick::RightClick;
    default:
      return TrayClick::Other;
  }
}

TrayResponse TrayClickResponse(TrayClick click) {
  switch (click) {
    case TrayClick::LeftClick:
    case TrayClick::DoubleClick:
      return TrayResponse::ShowWindow;
    case TrayClick::RightClick:
      return TrayResponse::CloseMenu;
    case TrayClick::Other:
      break;
  }
  return TrayResponse::Nothing;
}
