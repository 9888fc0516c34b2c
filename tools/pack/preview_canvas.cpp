#include "preview_canvas.h"

#include <algorithm>
#include <utility>

#include "png_probe.h"

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Rgba FromColorRef(int32_t colorRef) {
  const auto c = static_cast<uint32_t>(colorRef);
  return Rgba{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
              static_cast<uint8_t>((c >> 16) & 0xFF), 255};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
  m_pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
  Fill(Rect{0, 0, m_width, m_height}, fill);
}

Rgba Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Rgba{0, 0, 0, 0};
  const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

bool Canvas::Clip(const Rect& area, Rect& clipped) const {
  clipped.left = std::max(area.left, 0);
  clipped.top = std::max(area.top, 0);
  clipped.right = std::min(area.right, m_width);
  clipped.bottom = std::min(area.bottom, m_height);
  return clipped.left < clipped.right && clipped.top < clipped.bottom;
}

void Canvas::Put(int x, int y, Rgba color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  uint8_t* p = Pixel(x, y);
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

void Canvas::BlendPixel(int x, int y, Rgba color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || color.a == 0) return;
  uint8_t* p = Pixel(x, y);
  // Straight alpha "over": the result's alpha and the colour weighted by it.
  const unsigned top = color.a;
  const unsigned under = p[3] * (255 - top) / 255;
  const unsigned alpha = top + under;
  if (alpha == 0) return;
  const auto channel = [&](uint8_t over, uint8_t below) {
    return static_cast<uint8_t>((over * top + below * under + alpha / 2) / alpha);
  };
  p[0] = channel(color.r, p[0]);
  p[1] = channel(color.g, p[1]);
  p[2] = channel(color.b, p[2]);
  p[3] = static_cast<uint8_t>(alpha);
}

void Canvas::Fill(const Rect& area, Rgba color) {
  Rect r;
  if (!Clip(area, r)) return;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Put(x, y, color);
}

void Canvas::Blend(const Rect& area, Rgba color) {
  Rect r;
  if (!Clip(area, r)) return;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) BlendPixel(x, y, color);
}

void Canvas::Checkerboard(int cell, Rgba light, Rgba dark) {
  cell = std::max(cell, 1);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) Put(x, y, ((x / cell + y / cell) % 2) ? dark : light);
}

void Canvas::Outline(const Rect& area, int thickness, Rgba color, bool dashed) {
  // In 64 bits: an area from a skin may reach the ends of the int range.
  const auto put = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) Put(static_cast<int>(x), static_cast<int>(y), color);
  };
  const auto on = [dashed](int64_t along) { return !dashed || along % 7 < 4; };
  for (int t = 0; t < thickness; ++t) {
    const int64_t left = int64_t{area.left} + t, right = int64_t{area.right} - 1 - t;
    const int64_t top = int64_t{area.top} + t, bottom = int64_t{area.bottom} - 1 - t;
    if (left > right || top > bottom) return;
    for (int64_t x = std::max<int64_t>(left, 0); x <= std::min<int64_t>(right, m_width - 1); ++x) {
      if (!on(x - left)) continue;
      put(x, top);
      put(x, bottom);
    }
    for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, m_height - 1); ++y) {
      if (!on(y - top)) continue;
      put(left, y);
      put(right, y);
    }
  }
}

void Canvas::Copy(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.m_height; ++sy)
    for (int sx = 0; sx < source.m_width; ++sx) {
      Rgba c = source.At(sx, sy);
      c.a = 255;
      Put(x + sx, y + sy, c);
    }
}

void Canvas::Compose(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.m_height; ++sy)
    for (int sx = 0; sx < source.m_width; ++sx) BlendPixel(x + sx, y + sy, source.At(sx, sy));
}

void Canvas::Stretch(const Canvas& source, const Rect& from, const Rect& to) {
  const int64_t fromW = int64_t{from.right} - from.left, fromH = int64_t{from.bottom} - from.top;
  const int64_t toW = int64_t{to.right} - to.left, toH = int64_t{to.bottom} - to.top;
  Rect r;
  if (fromW <= 0 || fromH <= 0 || toW <= 0 || toH <= 0 || !Clip(to, r)) return;
  for (int y = r.top; y < r.bottom; ++y) {
    const int64_t sy = from.top + (y - int64_t{to.top}) * fromH / toH;
    for (int x = r.left; x < r.right; ++x) {
      const int64_t sx = from.left + (x - int64_t{to.left}) * fromW / toW;
      Rgba c{0, 0, 0, 255};
      if (sx >= 0 && sy >= 0 && sx < source.m_width && sy < source.m_height)
        c = source.At(static_cast<int>(sx), static_cast<int>(sy));
      c.a = 255;
      Put(x, y, c);
    }
  }
}

bool DecodePng(const std::vector<uint8_t>& bytes, Canvas& out, std::string& why) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!DecodePngRgba(bytes, w, h, rgba, why)) return false;
  out = Canvas(w, h);
  out.m_pixels = std::move(rgba);
  return true;
}

bool EncodePng(const Canvas& canvas, std::vector<uint8_t>& out) {
  out.clear();
  if (canvas.Empty()) return false;
  return stbi_write_png_to_func(&AppendBytes, &out, canvas.Width(), canvas.Height(), 4, canvas.Bytes().data(),
                                canvas.Width() * 4) != 0;
}
