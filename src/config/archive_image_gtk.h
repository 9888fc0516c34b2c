// Pictures of the skin for the Linux client: PNG entries of the self-archive
// decoded into GdkPixbuf (8-bit RGBA, straight alpha, as the PNG holds it) and
// the cairo surfaces the views paint with. Each call decodes anew; nothing is
// cached.
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/unique_gtk.h"

class LauncherConfig;

enum class ArchiveImageResult {
  Ok,
  Missing,      // no such entry, or a PNG whose header claims a size over the
                // limit (config/picture_limit.h): reported as u8"读取图片失败"
  Undecodable,  // the entry is not a picture we can decode; no message
};

// On Ok, *out holds a new pixbuf with an alpha channel; otherwise it is
// empty.
ArchiveImageResult LoadArchivePixbuf(const LauncherConfig& config, const char* name,
                                     unique_gobject<GdkPixbuf>* out);

// A cairo image surface (premultiplied ARGB32) with the pixbuf's pixels.
// Empty for a null pixbuf.
unique_surface SurfaceFromPixbuf(const GdkPixbuf* pixbuf);

// The rectangle (x, y, width, height) of a pixbuf as a surface of its own;
// parts outside the picture stay transparent. Empty when width or height is
// 0.
unique_surface CutSurface(const GdkPixbuf* pixbuf, int x, int y, int width, int height);
