#pragma once
// The pixels `preview` paints on: an RGBA picture with straight (not
// premultiplied) alpha, and the few drawing operations the launcher's
// windows perform, reproduced without a window system: plain copies that
// ignore alpha (BitBlt, StretchBlt), alpha blending (the layered login
// skin over the desktop), fills and outlines. Every operation clips to the
// picture, so rectangles from a skin may lie anywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_geometry.h"

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

// A Windows colour value 0x00BBGGRR, as cg.txt writes colours, made opaque.
Rgba FromColorRef(int32_t colorRef);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Rgba fill = Rgba{0, 0, 0, 0});

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool Empty() const { return m_width <= 0 || m_height <= 0; }
  Rgba At(int x, int y) const;  // transparent black outside
  // Tightly packed rows of R, G, B, A bytes.
  const std::vector<uint8_t>& Bytes() const { return m_pixels; }

  void Fill(const Rect& area, Rgba color);   // replaces the pixels
  void Blend(const Rect& area, Rgba color);  // color over the pixels, by its alpha
  void Checkerboard(int cell, Rgba light, Rgba dark);
  // A frame of `thickness` pixels just inside `area`; dashed: 4 on, 3 off.
  void Outline(const Rect& area, int thickness, Rgba color, bool dashed = false);

  // The whole of `source` with its top-left corner at (x, y).
  void Copy(const Canvas& source, int x, int y);     // opaque, alpha ignored
  void Compose(const Canvas& source, int x, int y);  // source over, by its alpha
  // `from` (in source, which it may exceed: outside reads black) stretched
  // onto `to` by nearest pixel, opaque, like StretchBlt with SRCCOPY.
  void Stretch(const Canvas& source, const Rect& from, const Rect& to);

 private:
  friend bool DecodePng(const std::vector<uint8_t>& bytes, Canvas& out, std::string& why);

  uint8_t* Pixel(int x, int y) { return &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4]; }
  // `area` limited to the picture; false when nothing is left.
  bool Clip(const Rect& area, Rect& clipped) const;
  void Put(int x, int y, Rgba color);
  void BlendPixel(int x, int y, Rgba color);

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
};

// PNG file bytes to a canvas, any PNG colour type becoming RGBA. False (with
// the decoder's reason) when the bytes do not decode.
bool DecodePng(const std::vector<uint8_t>& bytes, Canvas& out, std::string& why);
bool EncodePng(const Canvas& canvas, std::vector<uint8_t>& out);
