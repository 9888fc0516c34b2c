// What the game window's views hand to its portable rules, in the rules' own
// terms: which function key, which click on the tray icon, which colour. Each
// view converts its toolkit's value once, at its edge (a virtual-key code,
// a tray callback's mouse message, a GDK keyval or click), so no rule and no
// other toolkit's file names another toolkit's numbers.
#pragma once

#include <cstdint>

#include "skin/skin_colour.h"

// F1 .. F12 as 1 .. 12; 0 is no function key.
struct FunctionKey {
  int number = 0;
  bool IsValid() const { return number >= 1 && number <= 12; }
};

// A click on the notification-area icon.
enum class TrayClick { LeftClick, DoubleClick, RightClick, Other };
