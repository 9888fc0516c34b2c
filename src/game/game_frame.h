// The mouse rules of the game window's self-drawn frame: which part of the
// frame a point is on, the cursor for it, the sizing command it starts, the
// minimum size, and the two title-band gestures (drag, double-click).
//
// The window has no system frame, so all of this is decided from the window
// rectangle and the frame piece sizes. The codes carry the values Windows
// gives them; they are our own names so that this header needs no
// <windows.h> and cannot collide with its macros.
#pragma once

#include <cstdint>

#include "game/game_geometry.h"

// WM_NCHITTEST answers.
enum class HitCode : int {
  Nowhere = 0,
  Client = 1,
  Caption = 2,
  SysMenu = 3,
  Menu = 5,
  Left = 10,
  Right = 11,
  Top = 12,
  TopLeft = 13,
  TopRight = 14,
  Bottom = 15,
  BottomLeft = 16,
  BottomRight = 17,
};

// The frame only ever answers corners, the sides and the bottom: the top is
// resized through its corners and the title band is moved by our own drag,
// so neither Top nor Caption comes out. In the maximized and full-screen
// states the whole window is client area.
HitCode HitTest(const Rect& window, Point screenPoint, const FrameSizes& frame, WindowMode mode);

// The standard cursors the view loads (IDC_ARROW, IDC_SIZENS, ...).
enum class CursorId { Arrow, SizeNS, SizeWE, SizeNWSE, SizeNESW };

// Takes the raw code of WM_SETCURSOR, which may be any value.
CursorId CursorForHitCode(int hitCode);

// The SC_SIZE + direction command (0xF001..0xF008) that WM_NCLBUTTONDOWN on an
// edge or corner sends; 0 for every other code, which starts nothing.
constexpr uint32_t kScSize = 0xF000;
uint32_t SizeCommandForHitCode(int hitCode);
// Whether the code is an edge or corner that sizes the window.
bool HitCodeSizes(HitCode code);

// The window's minimum size: the configured one, but never more than the
// work area, so that a small desktop can still hold the window.
Size MinimumWindowSize(int minGameWidth, int minGameHeight, Size workArea);

// WM_SIZING: a rectangle narrower or lower than the minimum keeps its left
// and top and grows to the right and downwards, whichever edge is dragged.
Rect ClampToMinimumSize(const Rect& proposed, Size minimum);

// Mouse key state bits of WM_MOUSEMOVE.
constexpr uint32_t kMkLButton = 0x0001;

// Dragging the title band. `anchor` is the last point seen while not
// dragging; it is not moved during a drag because the window follows the
// cursor, which puts the cursor back on the anchor in client coordinates.
struct DragDecision {
  bool move = false;  // true: offset the window by `offset`, no default processing
  Point offset;
};
DragDecision TitleBandDrag(uint32_t keyState, Point clientPoint, bool maximized, bool fullScreen,
                           int titleBandHeight, Point& anchor);
// The same rule for a view that reads the mouse keys itself: onlyLeftButton
// when the left button is held and no other button, Shift or Ctrl.
DragDecision TitleBandDrag(bool onlyLeftButton, Point clientPoint, bool maximized, bool fullScreen,
                           int titleBandHeight, Point& anchor);

// A double-click anywhere in the window (children included) switches between
// maximized and normal when its screen y lies strictly inside the title band
// measured from the top of the placement's normal-position rectangle.
bool IsTitleBandDoubleClick(int placementTop, int clickScreenY, int titleBandHeight, bool fullScreen);
