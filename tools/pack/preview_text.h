#pragma once
// The skin's own texts (the game window's title, button captions: GBK) in
// the preview, drawn with a real font by stb_truetype, so that Chinese
// titles read as the players will see them. Each character takes the cell
// the launcher's font gives it (LayOutGbkText), so the text covers the
// pixels it covers on the players' machines whatever font the operator's
// system has; a glyph wider than its cell is narrowed into it.
//
// Without a font the built-in bitmap font stands in: ASCII in its glyphs,
// every other character as a box.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview_canvas.h"

class TextFace {
 public:
  TextFace();
  ~TextFace();
  TextFace(TextFace&&) noexcept;
  TextFace& operator=(TextFace&&) noexcept;
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;

  // The first font of a TrueType or OpenType file or collection. False when
  // stb_truetype cannot read it or it has no Chinese glyphs. The rasteriser
  // trusts the offsets inside the file, so only the system's own font files
  // are given to it, never one from a skin folder.
  bool Load(std::vector<uint8_t> file);
  bool Loaded() const { return m_state != nullptr; }

  // Coverage (0 to 255) of one glyph at the launcher's em size, narrowed to
  // at most `cellWidth` pixels of advance and centred in the cell; left and
  // top are relative to the cell's left edge and the baseline.
  struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // width x height, rows top first
  };
  Glyph Render(uint32_t codePoint, int cellWidth) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// The font files the preview tries, in order: Chinese fonts of the
// operator's system (preview_fonts_posix.cpp, preview_fonts_win.cpp).
std::vector<std::string> SystemFontFiles();
// What to do when none of them is there; "" when there is no advice.
std::string MissingFontAdvice();

// The first of `files` that reads and loads into `face`; its path in
// `used`. False when none does (face is then left empty).
bool LoadFirstFont(const std::vector<std::string>& files, TextFace& face, std::string& used);

// GBK text with the top of its line at (x, top), in the launcher's cells
// (bold: the title; regular: captions), inked only inside `clip`. With no
// face (or an empty one) the built-in stand-ins are drawn.
void DrawGbkText(Canvas& canvas, const Rect& clip, int x, int top, const std::string& text, Rgba color,
                 bool bold, const TextFace* face);
