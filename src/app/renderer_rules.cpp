#include "app/renderer_rules.h"

#include <cstring>

bool DisablesDmabufRenderer(const RenderingMachine& machine) {
  if (machine.playerChose) return false;
  if (machine.nvidiaProprietary) return true;
  return machine.waylandSession && !machine.renderNode;
}

std::vector<EnvironmentSetting> RendererEnvironment(const RenderingMachine& machine) {
  std::vector<EnvironmentSetting> settings;
  if (DisablesDmabufRenderer(machine)) settings.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
  if (!machine.renderNode) settings.push_back({"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"});
  return settings;
}

CanvasChoice ParseCanvasChoice(const char* value) {
  if (!value) return CanvasChoice::None;
  if (std::strcmp(value, "1") == 0) return CanvasChoice::On;
  if (std::strcmp(value, "0") == 0) return CanvasChoice::Off;
  return CanvasChoice::None;
}

bool Accelerates2dCanvas(const RenderingMachine& machine) {
  if (machine.playerCanvas != CanvasChoice::None) return machine.playerCanvas == CanvasChoice::On;
  return machine.renderNode;
}
