/*
 * Runs one table of key presses, each with its Ctrl and Shift state, through ClassifyLoginKey and
 * compares the action chosen.
 */
#include "login/login_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassifyLoginKey, EnterAndEscPassFunctionKeysAndModifiedKeysDrop) {
  // Function key codes are consecutive, so F5 is F1 + 4, and F13 lies just past the dropped range
  // to test its upper edge. Tab is a key that passes to default handling alone but is dropped with
  // Shift.
  constexpr uint32_t kF5 = kVkF1 + 4, kF13 = kVkF12 + 1, kTab = 0x09;
  const struct {
    uint32_t key;
    bool ctrl, shift;
    LoginKeyAction action;
  } cases[] = {
      {kVkReturn, false, false, LoginKeyAction::PassOn},
      {kVkEscape, false, false, LoginKeyAction::PassOn},
      // Enter and Esc pass on even with a modifier held.
      {kVkReturn, true, true, LoginKeyAction::PassOn},
      {kVkF1, false, false, LoginKeyAction::Drop},
      {kF5, false, false, LoginKeyAction::Drop},
      {kVkF12, false, false, LoginKeyAction::Drop},
      {kF13, false, false, LoginKeyAction::Default},
      {'N', true, false, LoginKeyAction::Drop},
      {'A', false, true, LoginKeyAction::Drop},
      {'A', false, false, LoginKeyAction::Default},
      {kTab, false, false, LoginKeyAction::Default},
      {kTab, false, true, LoginKeyAction::Drop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyLoginKey(c.key, c.ctrl, c.shift), c.action)
        << "key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift;
  }
}

}  // namespace
