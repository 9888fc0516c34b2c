// What the login window does with a key press before it reaches the login
// page: both platforms' views map their key events onto Windows virtual-key
// numbers and ask this rule.
#pragma once

#include <cstdint>

enum class LoginKeyAction {
  Default,  // the platform's usual key processing
  PassOn,   // not consumed, and no dialog key processing: the key reaches its
            // target (the page) as an ordinary key (Enter, Esc), so it never
            // ends the window
  Drop,     // consumed: the key is gone
};

constexpr uint32_t kLoginVkReturn = 0x0D;
constexpr uint32_t kLoginVkEscape = 0x1B;
constexpr uint32_t kLoginVkF1 = 0x70;
constexpr uint32_t kLoginVkF12 = 0x7B;

// Enter and Esc pass on; F1 to F12 drop; any key typed while Ctrl or Shift
// is held drops (capitals and shifted symbols included); the rest gets the
// default processing.
LoginKeyAction ClassifyLoginKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown);
