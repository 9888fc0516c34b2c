// Whether the Linux client turns WebKitGTK's DMA-BUF renderer off for this
// machine (WEBKIT_DISABLE_DMABUF_RENDERER=1, which web processes inherit).
//
// Off, WebKit also sets its compositing policy to "never": pages paint
// through the old shared-memory path, and a page that takes the pointer
// (requestPointerLock) stops painting for good, although it keeps running.
// So WebKit's own choice stays wherever it works, and the renderer goes off
// only where it is known to show blank white or grey pages:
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
#pragma once

struct RenderingMachine {
  bool playerChose = false;  // WEBKIT_DISABLE_DMABUF_RENDERER is set
  bool nvidiaProprietary = false;
  bool waylandSession = false;  // WAYLAND_DISPLAY is set
  bool renderNode = false;
};

// True: the client sets WEBKIT_DISABLE_DMABUF_RENDERER=1 before GTK starts.
bool DisablesDmabufRenderer(const RenderingMachine& machine);
