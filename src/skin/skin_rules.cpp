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
  if (!look.hasNormal) return ButtonPicture::Face;
  if (look.hover && look.hasOver) return ButtonPicture::Over;
  return ButtonPicture::Normal;
}

bool PushedStateChange(bool pointerOverButton, bool currentlyPushed, bool* pushed) {
  if (pointerOverButton == currentlyPushed) return false;
  *pushed = pointerOverButton;
  return true;
}
