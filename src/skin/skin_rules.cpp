/*
 * Computes placement, link text, button pictures and pixel runs from the arguments alone, keeping
 * no state between calls.
 */
#include "skin/skin_rules.h"

SkinPoint CentreOnWorkArea(int outerWidth, int outerHeight, int left, int top, int right, int bottom) {
  // C++ division truncates toward zero, as the placement requires.
  return SkinPoint{(right - left - outerWidth) / 2 + left, (bottom - top - outerHeight) / 2 + top};
}

std::string MakeLinkUrl(std::string_view configured) {
  std::string url(configured);
  for (char& c : url) {
    if (c == ';') c = '&';
  }
  return url;
}

ButtonPicture ChooseButtonPicture(const ButtonLook& look) {
  if (look.pressed) return look.hasDown ? ButtonPicture::Down : ButtonPicture::Face;
  // An over image alone is not enough: without a normal image, hovering still gives Face.
  if (!look.hasNormal) return ButtonPicture::Face;
  if (look.hover && look.hasOver) return ButtonPicture::Over;
  return ButtonPicture::Normal;
}

bool PushedStateChange(bool pointerOverButton, bool currentlyPushed, bool* pushed) {
  // On false, *pushed is left unwritten.
  if (pointerOverButton == currentlyPushed) return false;
  *pushed = pointerOverButton;
  return true;
}

std::vector<SkinRun> AlphaRuns(const uint8_t* rgba, int width, int height, int rowStride, uint8_t minAlpha) {
  std::vector<SkinRun> runs;
  if (!rgba || width <= 0 || height <= 0 || rowStride < width * 4) return runs;
  for (int y = 0; y < height; ++y) {
    // Widened first, because y * rowStride could overflow int.
    const uint8_t* row = rgba + static_cast<std::ptrdiff_t>(y) * rowStride;
    int x = 0;
    while (x < width) {
      while (x < width && row[x * 4 + 3] < minAlpha) ++x;
      const int start = x;
      while (x < width && row[x * 4 + 3] >= minAlpha) ++x;
      // With minAlpha 1, alphas 0 5 9 0 give one run at x 1, width 2; the transparent tail ends
      // with x == start and adds nothing.
      if (x > start) runs.push_back(SkinRun{y, start, x - start});
    }
  }
  return runs;
}
