#include "config/archive_image_gtk.h"

#include <gdk/gdk.h>

#include <vector>

#include "config/launcher_config.h"
#include "config/picture_limit.h"

ArchiveImageResult LoadArchivePixbuf(const LauncherConfig& config, const char* name,
                                     unique_gobject<GdkPixbuf>* out) {
  out->reset();
  std::vector<uint8_t> bytes;
  // A picture over the size limit is refused before the decoder sees it,
  // with the message of a missing one.
  if (!config.ReadArchiveEntry(name, bytes) || PngOverPictureLimit(bytes.data(), bytes.size())) {
    config.ReportFailure(u8"读取图片失败");
    return ArchiveImageResult::Missing;
  }
  // A PNG loader only: the archive is the operator's, but a picture format
  // that nothing else in the client reads is no business of its loaders.
  unique_gobject<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return ArchiveImageResult::Undecodable;
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  // The loader keeps its own reference to what it decoded; the copy (with
  // alpha) is ours.
  GdkPixbuf* decoded = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (decoded) out->reset(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  return *out ? ArchiveImageResult::Ok : ArchiveImageResult::Undecodable;
}

unique_surface SurfaceFromPixbuf(const GdkPixbuf* pixbuf) {
  if (!pixbuf) return nullptr;
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  unique_surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  unique_cairo cr(cairo_create(surface.get()));
  gdk_cairo_set_source_pixbuf(cr.get(), pixbuf, 0, 0);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  return surface;
}

unique_surface CutSurface(const GdkPixbuf* pixbuf, int x, int y, int width, int height) {
  if (!pixbuf || width <= 0 || height <= 0) return nullptr;
  unique_surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  unique_cairo cr(cairo_create(surface.get()));
  gdk_cairo_set_source_pixbuf(cr.get(), pixbuf, -x, -y);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr.get(), 0, 0, width, height);
  cairo_fill(cr.get());
  return surface;
}
