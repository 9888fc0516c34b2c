// The Linux client's renderer choices: WebKit's own renderer stays unless the
// machine is one where it shows blank pages; 2D canvases are accelerated only
// where there is a render node; a player's choice always stays.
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

TEST(Accelerates2dCanvas, OnlyWithARenderNodeUnlessThePlayerChose) {
  struct Case {
    const char* name;
    bool renderNode;
    bool nvidiaProprietary;
    const char* variable;  // LAUNCHER_CANVAS_ACCELERATION
    bool expected;
  };
  const Case cases[] = {
      {"no render node (software GL)", false, false, nullptr, false},
      {"render node", true, false, nullptr, true},
      {"NVIDIA with its render node", true, true, nullptr, true},
      {"player turns it on without a render node", false, false, "1", true},
      {"player turns it off with a render node", true, false, "0", false},
      {"an empty value is no choice", true, false, "", true},
      {"a word is no choice", false, false, "yes", false},
      {"a longer number is no choice", false, false, "10", false},
  };
  for (const Case& c : cases) {
    RenderingMachine machine;
    machine.renderNode = c.renderNode;
    machine.nvidiaProprietary = c.nvidiaProprietary;
    machine.playerCanvas = ParseCanvasChoice(c.variable);
    EXPECT_EQ(Accelerates2dCanvas(machine), c.expected) << c.name;
  }
}

}  // namespace
