#include "config/archive_image_gtk.h"

#include <gdk/gdk.h>

#include <vector>

#include "config/launcher_config.h"

ArchiveImageResult LoadArchivePixbuf(const LauncherConfig& config, const char* name, GdkPixbuf** out) {
  *out = nullptr;
  std::vector<uint8_t> bytes;
  if (!config.ReadArchiveEntry(name, bytes)) {
    config.ReportFailure(u8"读取图片失败");
    return ArchiveImageResult::Missing;
  }
  // A PNG loader only: the archive is the operator's, but a picture format
  // that nothing else in the client reads is no business of its loaders.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return ArchiveImageResult::Undecodable;
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* decoded = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (decoded) *out = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);  // a copy, with alpha
  g_object_unref(loader);
  return *out ? ArchiveImageResult::Ok : ArchiveImageResult::Undecodable;
}

cairo_surface_t* SurfaceFromPixbuf(const GdkPixbuf* pixbuf) {
  if (!pixbuf) return nullptr;
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

cairo_surface_t* CutSurface(const GdkPixbuf* pixbuf, int x, int y, int width, int height) {
  if (!pixbuf || width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gdk_cairo_set_source_pixbuf(cr, pixbuf, -x, -y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_destroy(cr);
  return surface;
}
