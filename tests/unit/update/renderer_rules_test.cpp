// The Linux client's renderer choices: WebKit's own renderer stays unless the
// machine is one where it shows blank pages; 2D canvases are accelerated only
// where there is a render node; a player's choice always stays.
#include <gtest/gtest.h>

#include "app/renderer_rules.h"

#include <string>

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

// Both variables at once where both rules hold; the player's own values are
// kept by the caller (it never overwrites).
TEST(RendererEnvironment, TheRenderersVariableAndCpuPaintingWhereEachRuleHolds) {
  struct Case {
    const char* name;
    RenderingMachine machine;
    const char* expected;
  };
  const Case cases[] = {
      {"X11 without a GPU (Xvfb)", {false, false, false, false}, "WEBKIT_SKIA_ENABLE_CPU_RENDERING=1;"},
      {"X11 with a render node", {false, false, false, true}, ""},
      {"Wayland without a render node",
       {false, false, true, false},
       "WEBKIT_DISABLE_DMABUF_RENDERER=1;WEBKIT_SKIA_ENABLE_CPU_RENDERING=1;"},
      {"NVIDIA under X11", {false, true, false, true}, "WEBKIT_DISABLE_DMABUF_RENDERER=1;"},
      {"player chose the renderer, Wayland without a render node",
       {true, false, true, false},
       "WEBKIT_SKIA_ENABLE_CPU_RENDERING=1;"},
  };
  for (const Case& c : cases) {
    std::string described;
    for (const EnvironmentSetting& setting : RendererEnvironment(c.machine))
      described += std::string(setting.name) + "=" + setting.value + ";";
    EXPECT_EQ(described, c.expected) << c.name;
  }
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
