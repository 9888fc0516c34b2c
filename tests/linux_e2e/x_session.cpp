/*
 * Runs a private X screen and its helper programs as child processes, and looks at and drives that
 * screen through Xlib or command-line tools. Start launches the server, sets DISPLAY and brings up
 * the compositor, so it has to come before the calls that find the screen through that variable.
 * Each Xlib query opens and closes a connection of its own, so none is kept between calls. Changes
 * on the screen are awaited by polling with WaitUntil. The state kept in XSession is the child
 * process ids, where a value of zero or less means not running.
 */
#include "x_session.h"

#include "pack_test_support.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// Gives the child's pid, or -1 when fork fails. A program that cannot be executed shows only as a
// child that exits with 127, so callers have to wait for its effect on the screen.
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: nothing of the tests' output.
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  // A helper must not hold the tests' pipes and sockets open. keepFd is spared because Xvfb writes
  // its display number there; the default of -1 matches no descriptor.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) close(fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp fails. exit would run the atexit handlers and flush the buffers
  // copied from the test program a second time.
  _exit(127);
}

// Resets the caller's pid to -1, so that a second stop does nothing and the next start spawns
// again. waitpid blocks until the child has ended and keeps it from staying a zombie.
void StopProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once and one that already holds
// returns without a sleep. The limit is looked at only between calls, so a slow condition can
// overrun it.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int RunCommand(const std::string& command) {
  std::string ignored;
  return RunProgram(command, ignored);
}

// The old picture is dropped first, so a failed capture leaves a 0x0 screenshot rather than a
// stale one.
bool Screenshot::Take() {
  std::string ppm;
  m_width = m_height = 0;
  m_rgb.clear();
  if (RunProgram("import -window root -depth 8 ppm:- 2>/dev/null", ppm) != 0) return false;
  // P6, width, height, maximum value, then RGB bytes.
  std::istringstream header(ppm);
  std::string magic;
  int maximum = 0;
  header >> magic >> m_width >> m_height >> maximum;
  // One whitespace byte parts the maximum from the pixels. After "P6", "1280 800" and "255" on
  // lines of their own, tellg gives 15, so the pixels start at byte 16 and take 1280 * 800 * 3 =
  // 3072000 bytes.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  const size_t size = static_cast<size_t>(m_width) * m_height * 3;
  // A maximum of 255 means one byte per channel, which the size above and At rely on. Output that
  // is too short is refused, or the copy would run past its end.
  if (magic != "P6" || maximum != 255 || m_width <= 0 || m_height <= 0 || ppm.size() < start + size) {
    m_width = m_height = 0;
    return false;
  }
  m_rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
               ppm.begin() + static_cast<std::ptrdiff_t>(start + size));
  return true;
}

Pixel Screenshot::At(int x, int y) const {
  // Outside the picture the answer is black, the same as for a black pixel.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Pixel{};
  // Rows follow each other without padding: at a width of 1280, (2, 1) starts at (1280 + 2) * 3 =
  // 3846.
  const size_t at = (static_cast<size_t>(y) * m_width + x) * 3;
  return Pixel{m_rgb[at], m_rgb[at + 1], m_rgb[at + 2]};
}

bool XSession::Start(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  m_xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
                 fds[1]);
  // While this copy of the write end stayed open, the read below would never see the end of the
  // pipe if Xvfb died before writing its number.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  // Set in this process's environment, so that Xlib calls with a null name and the children
  // started later reach the same screen.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return StartCompositor();
}

namespace {

// Whether the screen's compositing manager selection is owned, which is
// what GTK asks before it gives a window alpha.
bool Composited(bool expected) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
  const bool reached =
      WaitUntil([&] { return (XGetSelectionOwner(display, selection) != None) == expected; });
  XCloseDisplay(display);
  return reached;
}

// Whether a property of the root window is set (to anything).
bool RootHasProperty(const char* name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also gives Success, with the type left at None, so both have to be tested.
  const bool set =
      XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 1, False,
                         AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
      type != None;
  if (data) XFree(data);
  XCloseDisplay(display);
  return set;
}

// Ownership ends with the owner's connection, so this also tells when a program has gone.
bool SelectionOwned(const char* name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool owned = XGetSelectionOwner(display, XInternAtom(display, name, False)) != None;
  XCloseDisplay(display);
  return owned;
}

}  // namespace

bool XSession::StartWindowManager() {
  if (m_windowManager <= 0) m_windowManager = Spawn({"openbox", "--sm-disable"});
  // The property may be left from an earlier manager, so it does not prove that one is running;
  // the owner of WM_S0 does.
  return WaitUntil([] { return RootHasProperty("_NET_SUPPORTING_WM_CHECK") && SelectionOwned("WM_S0"); });
}

void XSession::StopWindowManager() {
  StopProcess(m_windowManager);
  // A manager that ends leaves its check window's property behind; the next
  // one replaces it.
}

bool XSession::StartTray() {
  // Docked at the bottom without reserving room, so that the work area stays
  // the whole screen.
  if (m_tray <= 0)
    m_tray =
        Spawn({"trayer", "--edge", "bottom", "--align", "right", "--SetDockType", "true", "--SetPartialStrut",
               "false", "--expand", "false", "--widthtype", "request", "--height", "24"});
  return WaitUntil([] { return SelectionOwned("_NET_SYSTEM_TRAY_S0"); });
}

void XSession::StopTray() {
  StopProcess(m_tray);
  // Without this wait, a StartTray straight afterwards could take the old owner for the new tray.
  WaitUntil([] { return !SelectionOwned("_NET_SYSTEM_TRAY_S0"); });
}

std::vector<unsigned long> XSession::ShownPopups() const {
  std::vector<unsigned long> shown;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return shown;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      // The last two tests drop windows wholly left of or above the screen: one 10 wide at x -100
      // ends at -90. A popup partly over the left edge stays.
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
          attributes.override_redirect && attributes.width > 1 && attributes.height > 1 &&
          attributes.x + attributes.width > 0 && attributes.y + attributes.height > 0)
        shown.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return shown;
}

bool XSession::PopupPlace(unsigned long popup, WindowInfo* place) const {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // A popup may go between the caller's look and this one; Xlib's default
  // handler would end the tests on the BadWindow that follows.
  const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes;
  const bool shown = XGetWindowAttributes(display, popup, &attributes) && attributes.map_state == IsViewable;
  // Errors on this connection have to arrive while the quiet handler is still in place.
  XSync(display, False);
  XSetErrorHandler(quiet);
  XCloseDisplay(display);
  if (!shown) return false;
  place->id = popup;
  place->x = attributes.x;
  place->y = attributes.y;
  place->width = attributes.width;
  place->height = attributes.height;
  return true;
}

std::string XSession::Property(unsigned long window, const std::string& name) const {
  std::string out;
  RunProgram("xprop -id " + std::to_string(window) + " " + name + " 2>/dev/null", out);
  return out;
}

bool XSession::StartCompositor() {
  if (m_compositor <= 0) m_compositor = Spawn({"xcompmgr", "-n"});
  return Composited(true);
}

bool XSession::StopCompositor() {
  StopProcess(m_compositor);
  return Composited(false);
}

void XSession::SetDesktopColour(Pixel colour) const {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  const Window root = DefaultRootWindow(display);
  // Packed as 0xRRGGBB, so 0x10, 0x20, 0x30 becomes 0x102030.
  XSetWindowBackground(display, root, (colour.r << 16) | (colour.g << 8) | colour.b);
  // A new background is not painted until the window is cleared.
  XClearWindow(display, root);
  XCloseDisplay(display);
}

// The clients end before the server they are connected to. The destructor comes here too, and
// after an explicit Stop finds every pid at -1.
void XSession::Stop() {
  StopProcess(m_tray);
  StopProcess(m_windowManager);
  StopProcess(m_compositor);
  StopProcess(m_xvfb);
}

std::vector<WindowInfo> XSession::WindowsOf(pid_t pid) const {
  std::string ids;
  RunProgram("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null", ids);
  std::vector<WindowInfo> windows;
  std::istringstream list(ids);
  unsigned long id = 0;
  while (list >> id) {
    WindowInfo info;
    info.id = id;
    std::string geometry;
    RunProgram("xdotool getwindowgeometry --shell " + std::to_string(id) + " 2>/dev/null", geometry);
    std::istringstream lines(geometry);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") info.x = value;
      if (key == "Y") info.y = value;
      if (key == "WIDTH") info.width = value;
      if (key == "HEIGHT") info.height = value;
    }
    // A window that closed after the search gives no geometry and keeps size 0, so it is dropped
    // here as well.
    if (info.width <= 1 || info.height <= 1) continue;
    std::string name;
    RunProgram("xprop -id " + std::to_string(id) + " _NET_WM_NAME 2>/dev/null", name);
    // Taken from the first quote to the last, so quotes within the title do not cut it short.
    // Without quotes in the output the title stays empty.
    const size_t open = name.find('"'), close = name.rfind('"');
    if (open != std::string::npos && close > open) info.title = name.substr(open + 1, close - open - 1);
    windows.push_back(info);
  }
  return windows;
}

// found may be null, and is left untouched when the limit passes.
bool XSession::WaitForWindow(pid_t pid, const std::string& title, WindowInfo* found) const {
  return WaitUntil([&] {
    for (const WindowInfo& w : WindowsOf(pid)) {
      if (w.title != title) continue;
      if (found) *found = w;
      return true;
    }
    return false;
  });
}

void XSession::MoveTo(int x, int y) const {
  RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void XSession::Click(int x, int y) const {
  RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void XSession::Press(int x, int y) const {
  RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
}

void XSession::Release() const { RunCommand("xdotool mouseup 1"); }

bool XSession::Drag(int x, int y, int toX, int toY, const std::function<bool()>& reached) const {
  Press(x, y);
  // Past the drag threshold first, then to the end in steps.
  const auto at = [](int from, int to, int step) { return std::to_string(from + (to - from) * step / 4); };
  // Multiplying before dividing makes the last step land exactly on the target: from 100 to 300
  // the steps are 150, 200, 250 and 300.
  for (int step = 1; step <= 4; ++step)
    RunCommand("xdotool mousemove " + at(x, toX, step) + " " + at(y, toY, step));
  bool nudge = false;
  const bool done = WaitUntil([&] {
    // A move to where the pointer already is may cause no motion event, so every other round goes
    // one pixel right and back. Both kinds of round end at (toX, toY) before reached is asked.
    nudge = !nudge;
    MoveTo(toX + (nudge ? 1 : 0), toY);
    if (nudge) MoveTo(toX, toY);
    return reached();
  });
  // Also done when the limit passed, or the button would stay down for whatever follows.
  Release();
  return done;
}

void XSession::DoubleClick(int x, int y) const {
  RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
             " click --repeat 2 --delay 80 1");
}

void XSession::RightClick(int x, int y) const {
  RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
}

void XSession::Key(const std::string& key) const { RunCommand("xdotool key " + key); }
