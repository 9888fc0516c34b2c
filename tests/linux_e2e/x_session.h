// The Linux end-to-end tests' desktop: a private Xvfb display with a
// compositor (xcompmgr, so per-pixel alpha is blended as on a player's
// desktop), observed and driven from outside only, through the X11 tools a
// person would use: xdotool (windows of a process, geometry, pointer and
// keys), xprop (window titles) and ImageMagick's import (screen pixels).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The private screen every test runs on.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// Generous limits: the machines are shared, and every wait ends as soon as
// what it waits for is there.
constexpr std::chrono::seconds kWaitLimit{30};

// Polls `done` until it is true or the limit passes; true when it became true.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

// Runs a command line through the shell and ignores what it prints.
int RunCommand(const std::string& command);

struct Pixel {
  uint8_t r = 0, g = 0, b = 0;
};

class Screenshot {
 public:
  bool Take();  // the whole screen, as it is now
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  Pixel At(int x, int y) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_rgb;
};

struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;  // _NET_WM_NAME, UTF-8
};

class XSession {
 public:
  // Starts Xvfb (width x height) and xcompmgr and points DISPLAY at them.
  bool Start(int width, int height);
  void Stop();
  ~XSession() { Stop(); }

  // The compositor alone, for what a desktop without one shows; each waits
  // until the screen says it is (not) composited.
  bool StopCompositor();
  bool StartCompositor();
  // The root window's own colour (what shows where no window is, once no
  // compositor paints the desktop).
  void SetDesktopColour(Pixel colour) const;

  // The visible top-level windows of a process (larger than GTK's 1x1
  // leader window).
  std::vector<WindowInfo> WindowsOf(pid_t pid) const;
  // Waits for a window of pid whose title is `title`.
  bool WaitForWindow(pid_t pid, const std::string& title, WindowInfo* found) const;

  // A window manager (openbox, which honours _NET_WM_STATE and undecorated
  // windows) and an XEmbed tray host (trayer), for the tests of states,
  // minimising and the tray only: the other tests run on a bare display.
  // Each start waits until the screen says the program has taken over.
  bool StartWindowManager();
  void StopWindowManager();
  bool StartTray();
  void StopTray();

  // The popups (override-redirect windows: menus, tooltips) that show now,
  // on the screen (not GTK's helper windows parked at -100,-100); they carry
  // no process id.
  std::vector<unsigned long> ShownPopups() const;
  // Where a popup shows on the screen (popups are children of the root, so
  // their place is the screen's); false once it is gone.
  bool PopupPlace(unsigned long popup, WindowInfo* place) const;

  // What xprop prints for one property of a window ("" when unreadable).
  std::string Property(unsigned long window, const std::string& name) const;

  // Input through the XTEST extension (xdotool).
  void MoveTo(int x, int y) const;
  void Click(int x, int y) const;
  void Press(int x, int y) const;
  void Release() const;
  // A left-button drag from (x, y) to (toX, toY), held until `reached` says
  // the window manager has followed (the last motion is repeated meanwhile,
  // in case it came before the manager took the pointer); true when it did.
  bool Drag(int x, int y, int toX, int toY, const std::function<bool()>& reached) const;
  void DoubleClick(int x, int y) const;
  void RightClick(int x, int y) const;
  // A key as xdotool names it ("Return", "Escape", "alt+o", "F5"), typed at
  // the window under the pointer (no window manager: focus follows it).
  void Key(const std::string& key) const;

 private:
  pid_t m_xvfb = -1;
  pid_t m_compositor = -1;
  pid_t m_windowManager = -1;
  pid_t m_tray = -1;
};

// The session of the running test program (e2e_main.cpp).
XSession& Desktop();
