#pragma once
// The pictures of a Windows icon made from the operator's icon.png: one per
// size the shell asks for (16 and 32 in lists and title bars, 20, 24 and 40
// at 125 %, 150 % and 250 % scaling, 48 and 64 in icon views, 256 in large
// views). The 256 picture is stored as PNG, as Windows Vista and later read
// it; the small ones as 32-bit DIBs with an AND mask, which Windows 7's
// Explorer and the tray need (it does not decode PNG entries there).

#include <cstdint>
#include <string>
#include <vector>

#include "preview_canvas.h"

struct IconPicture {
  int side = 0;                // width and height in pixels
  bool png = false;            // PNG bytes, else a BITMAPINFOHEADER and its pixels
  std::vector<uint8_t> bytes;  // what an RT_ICON resource holds
};

// Largest first, as icon editors write them.
constexpr int kIconSides[] = {256, 64, 48, 40, 32, 24, 20, 16};

// source scaled to side x side by area (every source pixel counts by the part
// of it a target pixel covers), averaged with alpha weighting so that fully
// transparent pixels lend no colour to the edges. source must be square.
Canvas ScaleIcon(const Canvas& source, int side);

// The DIB form of an RT_ICON picture: BITMAPINFOHEADER (height doubled, for
// the mask), bottom-up BGRA rows, then the 1-bit AND mask (set where the
// picture is less than half opaque), rows padded to 32 bits.
std::vector<uint8_t> IconDib(const Canvas& picture);

// Every picture of kIconSides from PNG bytes of a square picture of at least
// kLauncherIconMinSide; false with why otherwise.
bool MakeIconPictures(const std::vector<uint8_t>& png, std::vector<IconPicture>& pictures, std::string& why);
