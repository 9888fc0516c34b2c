// Owners of the C objects the Linux client hands around: a cairo surface, a
// GObject (pixbufs, cursors, menus' models, status icons) released when the
// owner goes, so that no path forgets to release by hand or releases twice.
// release() gives the reference away to a callee that takes ownership.
#pragma once

#include <cairo.h>
#include <glib-object.h>

#include <memory>

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using OwnedSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// T is a GObject type (GdkPixbuf, GdkCursor, GtkStatusIcon, ...); the owner
// holds one reference.
template <typename T>
using OwnedObject = std::unique_ptr<T, GObjectRelease>;
