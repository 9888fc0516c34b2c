/*
 * Tests run in order and the first match wins, so Ctrl+Enter still passes on, while Ctrl+A drops.
 */
#include "login/login_keys.h"

LoginKeyAction ClassifyLoginKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown) {
  if (virtualKey == kLoginVkReturn || virtualKey == kLoginVkEscape) return LoginKeyAction::PassOn;
  if (virtualKey >= kLoginVkF1 && virtualKey <= kLoginVkF12) return LoginKeyAction::Drop;
  if (ctrlDown || shiftDown) return LoginKeyAction::Drop;
  return LoginKeyAction::Default;
}
