// Pictures of the skin for the Linux client: PNG entries of the self-archive
// decoded into GdkPixbuf (8-bit RGBA, straight alpha, as the PNG holds it) and
// the cairo surfaces the views paint with. Each call decodes anew; nothing is
// cached.
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

class LauncherConfig;

enum class ArchiveImageResult {
  Ok,
  Missing,      // no such entry: reported as u8"读取图片失败" (when asked to)
  Undecodable,  // the entry is not a picture we can decode; no message
};

// On Ok, *out receives a new pixbuf with an alpha channel (the caller owns
// the reference); otherwise *out is null.
ArchiveImageResult LoadArchivePixbuf(const LauncherConfig& config, const char* name, GdkPixbuf** out);

// A cairo image surface (premultiplied ARGB32) with the pixbuf's pixels; the
// caller owns it. Null for a null pixbuf.
cairo_surface_t* SurfaceFromPixbuf(const GdkPixbuf* pixbuf);

// The rectangle (x, y, width, height) of a pixbuf as a surface of its own;
// parts outside the picture stay transparent. Null when width or height is 0.
cairo_surface_t* CutSurface(const GdkPixbuf* pixbuf, int x, int y, int width, int height);
