// The game window's own window states (maximized, normal, full screen) as a
// small state model. The view reads the window's placement, hands it in, and
// applies the placement or rectangle it gets back; the model remembers the
// normal rectangle and the placement to return to from full screen.
//
// Every rectangle here is in screen coordinates. GetWindowPlacement and
// SetWindowPlacement speak work-area coordinates instead, so the view adds
// the work area's origin to a placement it reads and subtracts it from one it
// sets. With a taskbar on the left or at the top the window then still lands
// where the user left it, and the first centred rectangle is centred in the
// work area rather than on the screen's corner.
#pragma once

#include <cstdint>

#include "game/game_geometry.h"

// The system's show command SW_SHOWNORMAL.
constexpr uint32_t kShowNormal = 1;

// A window placement without the Win32 struct: the fields the window reads
// back and sets again (flags, show command, minimized and maximized
// positions, normal-position rectangle).
struct Placement {
  uint32_t flags = 0;
  uint32_t showCmd = 0;
  Point minPosition;
  Point maxPosition;
  Rect normalPosition;
};
bool operator==(const Placement& a, const Placement& b);

// The first normal rectangle: the configured size centred in the work area,
// never starting left of or above it (a work area smaller than the size puts
// the window at its left or top edge). The configured size is used as it is,
// not the minimum size limited to the work area.
Rect CenteredNormalRect(const Rect& workArea, int minGameWidth, int minGameHeight);

// The window rectangle that makes the client area cover the screen:
// `windowRect` and `clientOnScreen` give the frame's thickness on each side.
Rect FullScreenRect(const Rect& windowRect, const Rect& clientOnScreen, Size screen);

class GameWindowStates {
 public:
  bool IsMaximized() const { return m_maximized; }
  bool IsFullScreen() const { return m_fullScreen; }
  bool IsNormalRectKnown() const { return m_normalKnown; }
  // Full screen wins over the maximized flag, which it keeps underneath.
  WindowMode Mode() const;

  // MaximizeToWorkArea. `current` is the window's placement now. Returns the
  // placement to set; the view then shows the restore button (type 10) and
  // hides the maximize button (type 6).
  Placement Maximize(const Placement& current, const Rect& workArea);

  // RestoreNormalSize. Returns the rectangle to move the window to: the
  // remembered normal rectangle, or on the first call the centred one, which
  // is remembered from then on. The view shows type 6 and hides type 10.
  Rect Restore(const Rect& workArea, int minGameWidth, int minGameHeight);

  // EnterFullScreen. Returns the placement to set once the view has hidden
  // the buttons and the logo, moved the browser over the whole rectangle and
  // hidden the window.
  Placement EnterFullScreen(const Placement& current, const Rect& fullScreenRect);

  // LeaveFullScreen. The view shows the buttons and the logo, moves the
  // window to `returnPlacement.normalPosition`, hides it, sets
  // `returnPlacement`, and then runs Maximize or Restore as `next` says.
  struct FullScreenExit {
    Placement returnPlacement;
    WindowMode next = WindowMode::Maximized;
  };
  FullScreenExit LeaveFullScreen();

 private:
  bool m_maximized = false;
  bool m_fullScreen = false;
  bool m_normalKnown = false;
  Placement m_normal;  // its normal position is where Restore returns to
  Placement m_return;  // taken on entering full screen
};
