// What the login window's key filter does with a key press. The rule is
// data in, data out; each client's window reads its toolkit's key state,
// asks LoginController::OnKey and applies the answer.
#pragma once

#include <cstdint>

#include "config/virtual_keys.h"

enum class LoginKeyAction {
  Default,  // the default dialog key processing
  PassOn,   // neither consumed nor given to the default processing, so it
            // reaches its target as an ordinary key (Enter, Esc)
  Drop,     // consumed: the key is gone
};

// Enter and Esc pass on; F1 to F12 drop; any key typed while Ctrl or Shift
// is held drops (capitals and shifted symbols included); the rest gets the
// default processing. virtualKey is a Windows virtual-key code.
LoginKeyAction ClassifyLoginKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown);
