// A skin colour. cg.txt holds colours as COLORREF numbers (0x00BBGGRR); the
// views take them as red, green and blue, each converting once to its
// toolkit's form.
#pragma once

#include <cstdint>

struct SkinColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

inline bool operator==(SkinColour a, SkinColour b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline SkinColour SkinColourOf(int32_t colorRef) {
  const auto bits = static_cast<uint32_t>(colorRef);
  return SkinColour{static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF),
                    static_cast<uint8_t>((bits >> 16) & 0xFF)};
}
