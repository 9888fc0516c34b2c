// The skin widgets' rules that need no window: where the translucent window
// goes, what a link button keeps as its URL, and which picture a skinned
// button shows in which state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SkinPoint {
  int x = 0;
  int y = 0;
};

// The login background keeps the modal dialog frame of its template after
// its caption is removed, and Windows lays the client area inside that
// frame; the controls layer lies over the client area. So the login
// controls' (x, y) count from this many pixels inside the picture's corner
// on either axis, and the controls can use the picture less this much on
// each side. The frame is the system's dialog frame width (SM_CXDLGFRAME),
// 3 px on Windows and under Wine alike. The launcher leaves the placement to
// the window (skins are laid out for it); launcher-pack's preview and check
// use this constant, and the end-to-end login test measures the real window
// against it.
constexpr int kLoginControlsInset = 3;

// Top-left corner that centres a window of outer size outerWidth x
// outerHeight on the work area (left, top, right, bottom). Each half is
// truncated toward zero, so a work area narrower than the window by 3
// gives -1, not -2.
SkinPoint CentreOnWorkArea(int outerWidth, int outerHeight, int left, int top, int right, int bottom);

// Configuration files cannot hold "&" in a URL comfortably; link URLs are
// written with ";" in its place. Every ";" becomes "&".
std::string MakeLinkUrl(std::string_view configured);

// What a skinned button draws over its whole rectangle.
enum class ButtonPicture {
  Down,    // the pressed image
  Over,    // the pointer-over image
  Normal,  // the normal image
  Face,    // no image for the state: a fill in the button-face colour
};

struct ButtonLook {
  bool pressed;  // the platform's selected (pushed) state of the item
  bool hover;    // the pointer is over the button
  bool hasNormal;
  bool hasDown;
  bool hasOver;
};

// The first matching row: pressed (down image, or face without one); no
// normal image (face); hovering with an over image (over); otherwise normal.
ButtonPicture ChooseButtonPicture(const ButtonLook& look);

// While the left button is held after a press on the button: the pushed
// state the button must take when the pointer is (or is not) over it.
// Returns true and sets *pushed when it differs from the current state.
bool PushedStateChange(bool pointerOverButton, bool currentlyPushed, bool* pushed);

// A run of pixels in one row whose alpha is at least minAlpha: the pieces of
// a window shape cut from a picture's alpha channel, where the platform has
// no per-pixel alpha for windows (an X11 desktop without a compositor) or
// must be told which pixels take the pointer (those with alpha above 0, as
// Windows' layered windows do).
struct SkinRun {
  int y = 0;
  int x = 0;
  int width = 0;
};
// rgba: `height` rows of `width` pixels of 4 bytes (R, G, B, A), `rowStride`
// bytes apart. Runs come row by row, left to right; a row without such
// pixels has none. Nothing for a null picture or a stride shorter than a row.
std::vector<SkinRun> AlphaRuns(const uint8_t* rgba, int width, int height, int rowStride, uint8_t minAlpha);
