// Owners of the GLib, GObject and cairo objects the Linux client holds: each
// lets go of its object once, when the owner goes; none can be copied.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace unique_detail {

template <typename T, void (*Free)(T*)>
struct FreeWith {
  void operator()(T* object) const { Free(object); }
};

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

}  // namespace unique_detail

// A reference to a GObject (GdkPixbuf, GtkCssProvider, SoupSession, ...).
template <typename T>
using unique_gobject = std::unique_ptr<T, unique_detail::GObjectUnref>;

using unique_surface =
    std::unique_ptr<cairo_surface_t, unique_detail::FreeWith<cairo_surface_t, &cairo_surface_destroy>>;
using unique_region =
    std::unique_ptr<cairo_region_t, unique_detail::FreeWith<cairo_region_t, &cairo_region_destroy>>;
using unique_cairo = std::unique_ptr<cairo_t, unique_detail::FreeWith<cairo_t, &cairo_destroy>>;
// Text that GLib hands over with g_free as its release.
using unique_gchars = std::unique_ptr<gchar, unique_detail::GFree>;
