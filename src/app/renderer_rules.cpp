#include "app/renderer_rules.h"

bool DisablesDmabufRenderer(const RenderingMachine& machine) {
  if (machine.playerChose) return false;
  if (machine.nvidiaProprietary) return true;
  return machine.waylandSession && !machine.renderNode;
}
