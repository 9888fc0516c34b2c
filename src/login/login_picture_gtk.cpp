#include "login/login_picture_gtk.h"

#include <cstring>
#include <system_error>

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

// A picture over the size limit is refused before the decoder sees it, with
// the message of a missing one.
bool ReadPicture(const LauncherConfig& config, const char* name, std::vector<uint8_t>& bytes) {
  if (config.ReadArchiveEntry(name, bytes) && !PngOverPictureLimit(bytes.data(), bytes.size())) return true;
  config.ReportFailure(u8"读取图片失败");
  return false;
}

// Empty when the bytes are no PNG cairo decodes. Touches nothing but its
// arguments and cairo's surfaces of its own: safe on any thread.
unique_surface DecodePng(const std::vector<uint8_t>& bytes) {
  ByteReader reader{&bytes, 0};
  unique_surface decoded(cairo_image_surface_create_from_png_stream(&ReadBytes, &reader));
  if (!decoded || cairo_surface_status(decoded.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (cairo_image_surface_get_format(decoded.get()) == CAIRO_FORMAT_ARGB32) return decoded;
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
  if (cairo_surface_status(opaque.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return opaque;
}

}  // namespace

ArchiveImageResult LoadLoginPicture(const LauncherConfig& config, const char* name, unique_surface* out) {
  out->reset();
  std::vector<uint8_t> bytes;
  if (!ReadPicture(config, name, bytes)) return ArchiveImageResult::Missing;
  *out = DecodePng(bytes);
  return *out ? ArchiveImageResult::Ok : ArchiveImageResult::Undecodable;
}

LoginPictureDecoding::~LoginPictureDecoding() {
  if (m_thread.joinable()) m_thread.join();
}

ArchiveImageResult LoginPictureDecoding::Start(const LauncherConfig& config, const char* name) {
  if (!ReadPicture(config, name, m_bytes)) return ArchiveImageResult::Missing;
  // Without a thread the picture is decoded here, at once.
  try {
    m_thread = std::thread([this] { m_picture = DecodePng(m_bytes); });
  } catch (const std::system_error&) {
    m_picture = DecodePng(m_bytes);
  }
  return ArchiveImageResult::Ok;
}

unique_surface LoginPictureDecoding::Finish() {
  if (m_thread.joinable()) m_thread.join();
  m_bytes.clear();
  return std::move(m_picture);
}
