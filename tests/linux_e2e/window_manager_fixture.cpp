#include <cstdlib>

#include "window_manager_fixture.h"

bool WithWindowManager::OpenGameWindow(const std::string& page, const std::vector<std::string>& extraGlobal) {
  if (m_server.Port() == 0 || !m_style.Load(std::string(SAMPLE_SKIN_DIR) + "/style.png")) return false;
  m_server.Serve("/game.html", page);
  std::vector<std::string> global{"firstUrl=" + m_server.Origin() + "/game.html"};
  global.insert(global.end(), extraGlobal.begin(), extraGlobal.end());
  if (!StartSampleLauncher(m_server.Origin(), m_folder, m_launcher, &m_window, global) ||
      !m_server.WaitForRequest("/game.html"))
    return false;
  // The window manager gives the keyboard to the window clicked, as a
  // player's first click does (in the title band, which does nothing). Not
  // where the tests double-click the band (its middle): on a fast machine a
  // double click there follows this click within GTK's double-click time,
  // and the first of its clicks would complete a double click with this one
  // (the window restored early, the second click landing on the desktop,
  // which takes the keyboard away).
  Desktop().Click(m_window.x + m_window.width / 4, m_window.y + 12);
  return WaitUntil([&] {
    return Desktop().Property(m_window.id, "_NET_WM_STATE").find("FOCUSED") != std::string::npos ||
           ActiveWindow() == m_window.id;
  });
}

unsigned long WithWindowManager::ActiveWindow() const {
  std::string id;
  RunProgram("xdotool getactivewindow 2>/dev/null", id);
  return std::strtoul(id.c_str(), nullptr, 10);
}

bool WithWindowManager::GameWindow(WindowInfo* window) const {
  bool found = false;
  for (const WindowInfo& w : Desktop().WindowsOf(m_launcher.Pid())) {
    // The first window is taken whatever its size, so *window needs no initial value; on equal
    // areas the earlier one stays.
    if (found && w.width * w.height <= window->width * window->height) continue;
    *window = w;
    found = true;
  }
  return found;
}

bool WithWindowManager::WaitForGeometry(int x, int y, int width, int height, WindowInfo* window) const {
  WindowInfo seen;
  const bool reached = WaitUntil([&] {
    return GameWindow(&seen) && seen.x == x && seen.y == y && seen.width == width && seen.height == height;
  });
  // The last geometry read is handed over on a timeout too.
  if (window) *window = seen;
  if (!reached)
    ADD_FAILURE() << "window at " << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height
                  << ", expected " << x << "," << y << " " << width << "x" << height;
  return reached;
}

bool WithWindowManager::HasState(const std::string& state) const {
  return Desktop().Property(m_window.id, "_NET_WM_STATE").find(state) != std::string::npos;
}
