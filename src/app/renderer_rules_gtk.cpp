#include "app/renderer_rules_gtk.h"

#include <glib.h>
#include <unistd.h>

#include <memory>

#include "platform/unique_gtk.h"

namespace {

// A DRM render node (/dev/dri/renderD128 and on), through which GPU buffers
// are shared between the web process and this one.
bool HasRenderNode() {
  const std::unique_ptr<GDir, unique_detail::FreeWith<GDir, &g_dir_close>> dri(
      g_dir_open("/dev/dri", 0, nullptr));
  if (!dri) return false;
  while (const char* name = g_dir_read_name(dri.get()))
    if (g_str_has_prefix(name, "renderD")) return true;
  return false;
}

}  // namespace

RenderingMachine ProbeRenderingMachine() {
  RenderingMachine machine;
  machine.playerChose = g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr;
  machine.nvidiaProprietary = access("/proc/driver/nvidia/version", F_OK) == 0;
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  machine.waylandSession = wayland && *wayland;
  machine.renderNode = HasRenderNode();
  machine.playerCanvas = ParseCanvasChoice(g_getenv("LAUNCHER_CANVAS_ACCELERATION"));
  return machine;
}
