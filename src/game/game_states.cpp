#include "game/game_states.h"

bool operator==(const Placement& a, const Placement& b) {
  return a.flags == b.flags && a.showCmd == b.showCmd && a.minPosition == b.minPosition &&
         a.maxPosition == b.maxPosition && a.normalPosition == b.normalPosition;
}

// A 1000 x 600 window in a 1920 x 1040 work area is offset by (460, 220) from the area's corner.
Rect CenteredNormalRect(const Rect& workArea, int minGameWidth, int minGameHeight) {
  // Halved with truncation towards zero, then raised to 0: a work area
  // smaller than the window puts it at the work area's left or top edge.
  int64_t x = (int64_t{workArea.right} - workArea.left - minGameWidth) / 2;
  int64_t y = (int64_t{workArea.bottom} - workArea.top - minGameHeight) / 2;
  if (x < 0) {
    x = 0;
  }
  if (y < 0) {
    y = 0;
  }
  return RectFromOriginSize(workArea.left + x, workArea.top + y, minGameWidth, minGameHeight);
}

Rect FullScreenRect(const Rect& windowRect, const Rect& clientOnScreen, Size screen) {
  Rect r;
  r.left = windowRect.left - clientOnScreen.left;
  r.top = windowRect.top - clientOnScreen.top;
  r.right = RectFromOriginSize(windowRect.right - clientOnScreen.right, 0, screen.width, 0).right;
  r.bottom = RectFromOriginSize(0, windowRect.bottom - clientOnScreen.bottom, 0, screen.height).bottom;
  return r;
}

WindowMode GameWindowStates::Mode() const {
  if (m_fullScreen) {
    return WindowMode::FullScreen;
  }
  return m_maximized ? WindowMode::Maximized : WindowMode::Normal;
}

Placement GameWindowStates::Maximize(const Placement& current, const Rect& workArea) {
  // Only a normal window that has been placed before has a rectangle worth
  // keeping; the very first maximize (at start-up) has none.
  if (m_normalKnown && !m_maximized) {
    m_normal = current;
  }
  // Set after the test above, so a repeated call cannot overwrite the saved normal placement with
  // the maximized one.
  m_maximized = true;
  Placement target;
  target.showCmd = kShowNormal;
  target.normalPosition = workArea;
  return target;
}

Rect GameWindowStates::Restore(const Rect& workArea, int minGameWidth, int minGameHeight) {
  m_maximized = false;
  // Centring happens only the first time; later calls return the rectangle Maximize or
  // EnterFullScreen saved.
  if (!m_normalKnown) {
    m_normal.normalPosition = CenteredNormalRect(workArea, minGameWidth, minGameHeight);
    m_normalKnown = true;
  }
  return m_normal.normalPosition;
}

Placement GameWindowStates::EnterFullScreen(const Placement& current, const Rect& fullScreenRect) {
  m_return = current;
  if (!m_maximized) {
    m_normal = current;
  }
  m_fullScreen = true;
  Placement target;
  target.showCmd = kShowNormal;
  target.normalPosition = fullScreenRect;
  return target;
}

GameWindowStates::FullScreenExit GameWindowStates::LeaveFullScreen() {
  m_fullScreen = false;
  FullScreenExit exit;
  exit.returnPlacement = m_return;
  exit.next = m_maximized ? WindowMode::Maximized : WindowMode::Normal;
  return exit;
}
