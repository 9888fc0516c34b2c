// The Linux client's renderer choice: WebKit's own renderer stays unless the
// machine is one where it shows blank pages, and a player's choice always
// stays.
#include <gtest/gtest.h>

#include "app/renderer_rules.h"

namespace {

TEST(DisablesDmabufRenderer, OnlyWhereItIsKnownToFailAndNeverOverAPlayersChoice) {
  struct Case {
    const char* name;
    RenderingMachine machine;
    bool expected;
  };
  const Case cases[] = {
      {"X11 without a GPU (Xvfb)", {false, false, false, false}, false},
      {"X11 with a render node", {false, false, false, true}, false},
      {"Wayland with a render node", {false, false, true, true}, false},
      {"Wayland without a render node", {false, false, true, false}, true},
      {"NVIDIA under X11", {false, true, false, true}, true},
      {"NVIDIA under Wayland", {false, true, true, true}, true},
      {"player chose, NVIDIA", {true, true, false, true}, false},
      {"player chose, Wayland without a render node", {true, false, true, false}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DisablesDmabufRenderer(c.machine), c.expected) << c.name;
}

}  // namespace
