#include "preview_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "console_text.h"
#include "file_io.h"
#include "preview_font.h"
#include "preview_scene.h"

namespace {

// A CJK character every Chinese font has; a font without it cannot draw the
// titles the preview is for.
constexpr int kProbeCharacter = 0x4E2D;  // 中
// Glyphs of a sane font at 12 pixels stay far inside this; the limit only
// keeps a damaged font from asking for a huge bitmap.
constexpr int kMaxGlyphSide = 64;
// Room around the line for glyphs that reach outside their cells.
constexpr int kMargin = 4;

// One line of text as coverage, laid down glyph by glyph before it is blended
// onto the picture, so that overlapping and bold-widened glyphs are inked once.
class LineMask {
 public:
  LineMask(int width, int height) : m_width(width), m_height(height), m_cover(size_t(width) * height, 0) {}
  void Ink(int x, int y, uint8_t coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t& c = m_cover[size_t(y) * m_width + x];
    c = std::max(c, coverage);
  }
  // `bold` inks every pixel a second time one to the right, as Windows
  // widens a font that has no bold face of its own.
  void Stamp(int x, int y, int width, int height, const uint8_t* coverage, bool bold) {
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        const uint8_t v = coverage[size_t(r) * width + c];
        if (v == 0) continue;
        Ink(x + c, y + r, v);
        if (bold) Ink(x + c + 1, y + r, v);
      }
  }
  void BlendOnto(Canvas& canvas, int x, int y, const Rect& clip, Rgba color) const {
    for (int r = 0; r < m_height; ++r)
      for (int c = 0; c < m_width; ++c) {
        const uint8_t v = m_cover[size_t(r) * m_width + c];
        const int px = x + c, py = y + r;
        if (v == 0 || px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
        Rgba ink = color;
        ink.a = static_cast<uint8_t>(color.a * v / 255);
        canvas.Blend(Rect{px, py, px + 1, py + 1}, ink);
      }
  }

 private:
  int m_width;
  int m_height;
  std::vector<uint8_t> m_cover;
};

// The built-in stand-in for one character: a single byte in the bitmap
// font (a box outside printable ASCII), a double-byte character as a box
// of its cell with a bar across, so that Chinese text shows its length.
void StampStandIn(LineMask& mask, int x, int y, const TextCell& cell, const std::string& text, bool bold) {
  std::vector<uint8_t> cover;
  int width = 0, height = 0, top = 0;
  if (cell.length == 1) {
    const unsigned char* rows = GlyphRows(static_cast<unsigned char>(text[cell.at]));
    width = kGlyphWidth, height = kGlyphHeight, top = 3;
    cover.assign(size_t(width) * height, 0);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c)
        if (rows[r] & (0x10 >> c)) cover[size_t(r) * width + c] = 255;
  } else {
    width = cell.width - (bold ? 1 : 0) - 2, height = kFontEmPixels - 2, top = 1;
    cover.assign(size_t(width) * height, 0);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        const bool edge = r == 0 || c == 0 || r == height - 1 || c == width - 1;
        const bool bar = r == 4 && c >= 1 && c < width - 1;
        if (edge || bar) cover[size_t(r) * width + c] = 255;
      }
    x += 1;
  }
  mask.Stamp(x, y + top, width, height, cover.data(), bold);
}

}  // namespace

struct TextFace::State {
  std::vector<uint8_t> file;  // stb_truetype reads the font from these bytes
  stbtt_fontinfo info{};
  float scale = 0;  // font units to pixels at the launcher's em size
};

TextFace::TextFace() = default;
TextFace::~TextFace() = default;
TextFace::TextFace(TextFace&&) noexcept = default;
TextFace& TextFace::operator=(TextFace&&) noexcept = default;

bool TextFace::Load(std::vector<uint8_t> file) {
  m_state.reset();
  if (file.size() < 12 || file.size() > static_cast<size_t>(INT_MAX)) return false;
  auto state = std::make_unique<State>();
  state->file = std::move(file);
  const unsigned char* data = state->file.data();
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&state->info, data, offset)) return false;
  if (stbtt_FindGlyphIndex(&state->info, kProbeCharacter) == 0) return false;
  state->scale = stbtt_ScaleForMappingEmToPixels(&state->info, kFontEmPixels);
  if (!(state->scale > 0)) return false;
  m_state = std::move(state);
  return true;
}

TextFace::Glyph TextFace::Render(uint32_t codePoint, int cellWidth) const {
  Glyph glyph;
  if (!m_state || codePoint > 0x10FFFF) return glyph;
  const stbtt_fontinfo& info = m_state->info;
  const int cp = static_cast<int>(codePoint);
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
  const float scaleY = m_state->scale;
  float scaleX = scaleY;
  if (advance > 0 && advance * scaleX > cellWidth) scaleX = static_cast<float>(cellWidth) / advance;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&info, cp, scaleX, scaleY, &x0, &y0, &x1, &y1);
  const int width = x1 - x0, height = y1 - y0;
  if (width <= 0 || height <= 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) return glyph;
  glyph.coverage.assign(size_t(width) * height, 0);
  stbtt_MakeCodepointBitmap(&info, glyph.coverage.data(), width, height, width, scaleX, scaleY, cp);
  const int advancePixels = static_cast<int>(std::lround(advance * scaleX));
  glyph.left = (cellWidth - advancePixels) / 2 + x0;
  glyph.top = y0;
  glyph.width = width;
  glyph.height = height;
  return glyph;
}

bool LoadFirstFont(const std::vector<std::string>& files, TextFace& face, std::string& used) {
  for (const std::string& path : files) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (ReadFileBytes(path, bytes, why) && face.Load(std::move(bytes))) {
      used = path;
      return true;
    }
  }
  face = TextFace();
  return false;
}

void DrawGbkText(Canvas& canvas, const Rect& clip, int x, int top, const std::string& text, Rgba color,
                 bool bold, const TextFace* face) {
  const std::vector<TextCell> cells = LayOutGbkText(text, bold);
  if (cells.empty()) return;
  const int extra = bold ? 1 : 0;
  LineMask mask(cells.back().left + cells.back().width + 2 * kMargin, kFontEmPixels + 2 * kMargin);
  for (const TextCell& cell : cells) {
    const int cellX = kMargin + cell.left;
    if (!face || !face->Loaded()) {
      StampStandIn(mask, cellX, kMargin, cell, text, bold);
      continue;
    }
    const uint32_t codePoint = GbkCharacterCodePoint(std::string_view(text).substr(cell.at, cell.length));
    const TextFace::Glyph glyph = face->Render(codePoint, cell.width - extra);
    mask.Stamp(cellX + glyph.left, kMargin + kFontAscent + glyph.top, glyph.width, glyph.height,
               glyph.coverage.data(), bold);
  }
  mask.BlendOnto(canvas, x - kMargin, top - kMargin, clip, color);
}
