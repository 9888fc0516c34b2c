#include "login/login_keys.h"

LoginKeyAction ClassifyLoginKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown) {
  if (virtualKey == kVkReturn || virtualKey == kVkEscape) return LoginKeyAction::PassOn;
  if (virtualKey >= kVkF1 && virtualKey <= kVkF12) return LoginKeyAction::Drop;
  if (ctrlDown || shiftDown) return LoginKeyAction::Drop;
  return LoginKeyAction::Default;
}
