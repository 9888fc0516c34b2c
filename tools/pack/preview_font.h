#pragma once
// The tiny bitmap font of `preview`'s own labels: 5 x 7 pixel glyphs (and a
// row for descenders) for the printable ASCII characters in 6-pixel cells,
// so that the labels need no font files and read the same on every system.
// Bytes outside printable ASCII are drawn as a hollow box. It also stands
// in for the skin's texts when the system has no Chinese font
// (preview_text.h).

#include <string_view>

#include "preview_canvas.h"

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
constexpr int kGlyphAdvance = 6;

// Width in pixels of `text` drawn at `scale` (each glyph pixel a scale x
// scale block): the cells less the blank column after the last glyph.
int LabelTextWidth(std::string_view text, int scale = 1);

// Draws `text` with its top-left corner at (x, y).
void DrawLabelText(Canvas& canvas, int x, int y, std::string_view text, Rgba color, int scale = 1);

// One glyph of a byte, for the stand-in text: glyph row r (0 at the top) has
// bit 4 - c set where column c is inked.
const unsigned char* GlyphRows(unsigned char c);

// `text` on a plate of `plate` colour with a 2-pixel margin, for labels that
// must read over any picture. Returns the plate's rectangle.
Rect DrawPlatedLabel(Canvas& canvas, int x, int y, std::string_view text, Rgba color, Rgba plate);
