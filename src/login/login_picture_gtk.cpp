#include "login/login_picture_gtk.h"

#include <cstring>
#include <vector>

#include "config/launcher_config.h"
#include "config/picture_limit.h"

namespace {

struct ByteReader {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

// cairo's stream callback; a C caller, so nothing may unwind from here.
cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

ArchiveImageResult LoadLoginPicture(const LauncherConfig& config, const char* name, unique_surface* out) {
  out->reset();
  std::vector<uint8_t> bytes;
  // A picture over the size limit is refused before the decoder sees it,
  // with the message of a missing one.
  if (!config.ReadArchiveEntry(name, bytes) || PngOverPictureLimit(bytes.data(), bytes.size())) {
    config.ReportFailure(u8"读取图片失败");
    return ArchiveImageResult::Missing;
  }
  ByteReader reader{&bytes, 0};
  unique_surface decoded(cairo_image_surface_create_from_png_stream(&ReadBytes, &reader));
  if (!decoded || cairo_surface_status(decoded.get()) != CAIRO_STATUS_SUCCESS)
    return ArchiveImageResult::Undecodable;
  if (cairo_image_surface_get_format(decoded.get()) == CAIRO_FORMAT_ARGB32) {
    *out = std::move(decoded);
    return ArchiveImageResult::Ok;
  }
  // A picture without alpha comes as RGB24, whose fourth byte is undefined:
  // the window reads the alpha of its picture (its shape), so it gets one.
  const int width = cairo_image_surface_get_width(decoded.get());
  const int height = cairo_image_surface_get_height(decoded.get());
  unique_surface opaque(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  unique_cairo cr(cairo_create(opaque.get()));
  cairo_set_source_surface(cr.get(), decoded.get(), 0, 0);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  cr.reset();
  if (cairo_surface_status(opaque.get()) != CAIRO_STATUS_SUCCESS) return ArchiveImageResult::Undecodable;
  *out = std::move(opaque);
  return ArchiveImageResult::Ok;
}
