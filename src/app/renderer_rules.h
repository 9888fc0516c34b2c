// How the Linux client has WebKitGTK render on this machine.
//
// 1. WebKit's DMA-BUF renderer (WEBKIT_DISABLE_DMABUF_RENDERER=1 turns it
// off; web processes inherit the variable). Off, WebKit also sets its
// compositing policy to "never": pages paint through the old shared-memory
// path, and a page that takes the pointer (requestPointerLock) stops painting
// for good, although it keeps running. So WebKit's own choice stays wherever
// it works, and the renderer goes off only where it is known to show blank
// white or grey pages:
//
// - NVIDIA's proprietary driver (it announces itself in
//   /proc/driver/nvidia/version), whose DMA-BUF support WebKit cannot use;
// - a Wayland session (the client runs through Xwayland) on a machine
//   without a DRM render node (/dev/dri/renderD*): no buffers to share.
//
// A machine without a GPU under plain X11 (Xvfb) keeps the renderer: WebKit
// paints there in software through the same path, pointer lock included.
// A player's own WEBKIT_DISABLE_DMABUF_RENDERER, whatever its value, is
// never overridden ("0" keeps the renderer, "1" turns it off).
//
// 2. Painting without a GPU. Without a render node the renderer's GL is
// Mesa's software rasteriser, and what WebKit paints through it (its Skia
// GPU painter: the 2D canvas, the page's layers) is slower than the same
// drawn by Skia on the CPU: on such a machine a heavy canvas game ran at
// under half the frame rate of the renderer turned off (bench/README.md),
// while WebGL gained nothing from either. So the client keeps the renderer
// (pointer lock paints) and, where there is no render node, turns 2D canvas
// acceleration off (a web view setting) and sets
// WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 (the layers' tiles); with a render node
// WebKit's defaults stay. A player's LAUNCHER_CANVAS_ACCELERATION ("1" on,
// "0" off) wins for the canvas, any other value is no choice; a player's own
// WEBKIT_SKIA_ENABLE_CPU_RENDERING is never overridden.
#pragma once

#include <vector>

// What the player set LAUNCHER_CANVAS_ACCELERATION to.
enum class CanvasChoice { None, On, Off };

struct RenderingMachine {
  bool playerChose = false;  // WEBKIT_DISABLE_DMABUF_RENDERER is set
  bool nvidiaProprietary = false;
  bool waylandSession = false;  // WAYLAND_DISPLAY is set
  bool renderNode = false;
  CanvasChoice playerCanvas = CanvasChoice::None;
};

// True: the client sets WEBKIT_DISABLE_DMABUF_RENDERER=1 before GTK starts.
bool DisablesDmabufRenderer(const RenderingMachine& machine);

struct EnvironmentSetting {
  const char* name;
  const char* value;
};
// The variables the client sets before GTK starts, for its web processes to
// inherit; each only where the player has not set it.
std::vector<EnvironmentSetting> RendererEnvironment(const RenderingMachine& machine);

// The choice a value of LAUNCHER_CANVAS_ACCELERATION makes (nullptr: unset).
CanvasChoice ParseCanvasChoice(const char* value);

// Whether web views draw 2D canvases through the GPU path.
bool Accelerates2dCanvas(const RenderingMachine& machine);
