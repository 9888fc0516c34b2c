// The facts of this machine that the renderer rules (renderer_rules.h)
// decide on: the player's variables, the session, the GPU's device nodes.
#pragma once

#include "app/renderer_rules.h"

RenderingMachine ProbeRenderingMachine();
