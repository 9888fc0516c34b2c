// The game window's commands under a window manager: function keys, the
// settings menu's cache clearing (a cookie the page set is kept after
// Cancel and gone after OK), the boss key's tray round trip, restart once
// however often the page asks, and a long run of title changes and resizes
// that leaves the process's X resources and file descriptors where they
// were. Watched from outside: windows through xdotool, trayer's width, X
// resources through xrestop, descriptors in /proc.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "window_manager_fixture.h"

namespace {

const char kClearTitle[] = u8"清理缓存";  // clearFlashTitle

// Reports its cookie on load and on every click; sets it once.
const char kCookiePage[] = R"(<html><body style="margin:0;height:100%;background:#102030"><script>
function report(path) { new Image().src = path; }
if (document.cookie.indexOf('seen=1') < 0) document.cookie = 'seen=1; max-age=3600; path=/';
report('/cookie?' + document.cookie);
document.onclick = function () { report('/cookie?' + document.cookie); };
</script></body></html>)";

const char kQuietPage[] = R"(<html><body style="margin:0;height:100%;background:#102030"></body></html>)";

// The sample skin's game window: its normal place (centred on the 1280 x 800
// work area), the settings button (gamebutton6, picture 13) and the right
// frame edge.
constexpr int kNormalX = (kScreenWidth - kMinimumWidth) / 2;
constexpr int kNormalY = (kScreenHeight - kMinimumHeight) / 2;
constexpr int kSettingsButtonX = -140, kSettingsButtonY = 2;
constexpr int kSettingsButtonWidth = 28, kSettingsButtonHeight = 22;
constexpr int kRightEdge = 3;

size_t OpenDescriptors(pid_t pid) {
  size_t count = 0;
  DIR* fds = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  while (dirent* entry = fds ? readdir(fds) : nullptr) count += entry->d_name[0] != '.';
  if (fds) closedir(fds);
  return count;
}

// The X resources of the client that made `window` (xrestop's batch report,
// the client whose resource base the window's id falls in): "windows",
// "pixmaps", "GCs", "pictures", ... by name.
std::map<std::string, long> XResourcesOf(unsigned long window) {
  std::string report;
  RunProgram("xrestop -b -m 1 2>/dev/null", report);
  std::map<std::string, long> found;
  std::istringstream lines(report);
  std::string line;
  std::map<std::string, long> client;
  const auto take = [&] {
    if (client.count("res_base") && client.count("res_mask") &&
        (window & ~static_cast<unsigned long>(client["res_mask"])) ==
            static_cast<unsigned long>(client["res_base"]))
      found = client;
    client.clear();
  };
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (line[0] != '\t') {
      take();
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(1, colon - 1);
    key.erase(key.find_last_not_of(' ') + 1);
    client[key] = std::strtol(line.c_str() + colon + 1, nullptr, 0);
  }
  take();
  return found;
}

// The X resources the leak check counts (xrestop's names).
const std::vector<std::string> kResourceKinds{"windows",  "GCs",     "pixmaps",
                                              "pictures", "cursors", "colormaps"};

// Whether a count grew with the work: over the second run (secondUnits of
// work, twice the first's) by more than over the first, and by at least one
// for every ten units. A leak of one object per resize or per title passes
// both; a fixed extra or a few objects in flight pass neither.
bool GrowsWithWork(long first, long second, long secondUnits) {
  return second > first && second >= secondUnits / 10;
}

class GameCommands : public WithWindowManager {
 protected:
  // A menu carries no process id: it is the popup that `open` brings that
  // was not there before. MenuGone waits for that one to go.
  bool OpenMenu(const std::function<void()>& open) {
    const std::vector<unsigned long> before = Desktop().ShownPopups();
    open();
    return WaitUntil([&] {
      for (unsigned long id : Desktop().ShownPopups())
        if (std::find(before.begin(), before.end(), id) == before.end()) {
          m_menu = id;
          return true;
        }
      return false;
    });
  }
  bool MenuGone() const {
    return WaitUntil([&] {
      const std::vector<unsigned long> now = Desktop().ShownPopups();
      return std::find(now.begin(), now.end(), m_menu) == now.end();
    });
  }
  unsigned long m_menu = 0;
  // A question is a window of the launcher's own.
  bool WaitForQuestion(bool shown) const {
    return WaitUntil([&] { return Desktop().WindowsOf(m_launcher.Pid()).size() == (shown ? 2u : 1u); });
  }
  bool GameWindowShown() const {
    WindowInfo window;
    return GameWindow(&window) && window.width >= kMinimumWidth;
  }
  // Opens the settings menu of `window` by its key, the pointer on the page
  // (where no button's tooltip can show and be taken for the menu), and
  // expects it below the settings button (x counts from the right edge,
  // less the right frame edge in the normal state); then leaves the menu.
  void ExpectMenuUnderSettingsButton(const WindowInfo& window, int rightEdge) {
    const int left = window.x + window.width + kSettingsButtonX - rightEdge;
    const int top = window.y + kSettingsButtonY;
    Desktop().MoveTo(window.x + window.width / 2, window.y + window.height / 2);
    ASSERT_TRUE(OpenMenu([] { Desktop().Key("F2"); })) << "no settings menu";
    WindowInfo menu;
    ASSERT_TRUE(Desktop().PopupPlace(m_menu, &menu));
    // Below the button and across it: opened to the right, or flipped or
    // slid left where the screen's edge is near.
    const std::string where = "menu at " + std::to_string(menu.x) + "," + std::to_string(menu.y) +
                              ", window at " + std::to_string(window.x) + "," + std::to_string(window.y);
    EXPECT_LE(menu.x, left) << where;
    EXPECT_GE(menu.x + menu.width, left + kSettingsButtonWidth) << where;
    EXPECT_EQ(menu.y, top + kSettingsButtonHeight) << where;
    Desktop().Key("Escape");
    EXPECT_TRUE(MenuGone());
  }
  // The settings menu by keys: F2 opens it, Down moves to the item.
  void ChooseMenuItem(int item) {
    ASSERT_TRUE(OpenMenu([] { Desktop().Key("F2"); })) << "no settings menu";
    for (int i = 0; i < item; ++i) Desktop().Key("Down");
    Desktop().Key("Return");
  }
};

TEST_F(GameCommands, FunctionKeysRunTheirBindings) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  Desktop().MoveTo(kScreenWidth / 2, kScreenHeight / 2);

  // F2 (the settings button's key) opens the settings menu, F5 (the restart
  // item's) asks the close question; neither reloads the page, and Escape
  // leaves both without doing anything.
  EXPECT_TRUE(OpenMenu([] { Desktop().Key("F2"); })) << "no settings menu";
  Desktop().Key("Escape");
  EXPECT_TRUE(MenuGone());
  Desktop().Key("F5");
  EXPECT_TRUE(WaitForQuestion(true)) << "no question";
  Desktop().Key("Escape");
  EXPECT_TRUE(WaitForQuestion(false));
  EXPECT_TRUE(m_launcher.Running());
  EXPECT_EQ(m_server.CountRequests("/game.html"), 1u);

  // F9, the boss key, with no tray on this desktop: the window is minimised
  // rather than hidden beyond reach.
  Desktop().Key("F9");
  EXPECT_TRUE(WaitUntil([&] { return HasState("_NET_WM_STATE_HIDDEN"); }))
      << Desktop().Property(m_window.id, "_NET_WM_STATE");
  EXPECT_TRUE(m_launcher.Running());
  EXPECT_EQ(m_server.CountRequests("/game.html"), 1u);
}

// The settings menu opens under its button, its top on the button's bottom
// edge, wherever the window is: maximised, then in the normal state after the
// title band moved the window away from where it opened.
TEST_F(GameCommands, TheSettingsMenuOpensUnderItsButton) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  ExpectMenuUnderSettingsButton(m_window, 0);

  Desktop().DoubleClick(kScreenWidth / 2, 12);
  WindowInfo normal;
  ASSERT_TRUE(WaitForGeometry(kNormalX, kNormalY, kMinimumWidth, kMinimumHeight, &normal));
  const int x = kNormalX + 500, y = kNormalY + 12;
  ASSERT_TRUE(Desktop().Drag(
      x, y, x - 100, y + 40,
      [&] { return GameWindow(&normal) && normal.x == kNormalX - 100 && normal.y == kNormalY + 40; }))
      << "at " << normal.x << "," << normal.y;
  ExpectMenuUnderSettingsButton(normal, kRightEdge);
}

TEST_F(GameCommands, TheCloseButtonAsksAndEndsOnlyOnOk) {
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  // The close button: 28 pixels left of the right edge, 2 below the top.
  const int x = kScreenWidth - 28 + 14, y = 2 + 11;
  Desktop().Click(x, y);
  ASSERT_TRUE(WaitForQuestion(true)) << "no close question";
  Desktop().Key("Escape");
  ASSERT_TRUE(WaitForQuestion(false));
  EXPECT_TRUE(m_launcher.Running());
  Desktop().Click(x, y);
  ASSERT_TRUE(WaitForQuestion(true)) << "no close question the second time";
  Desktop().Key("alt+o");
  int code = -1;
  ASSERT_TRUE(m_launcher.WaitForExit(&code));
  EXPECT_EQ(code, 0);
}

TEST_F(GameCommands, ClearingTheCacheAsksAndRemovesTheCookies) {
  ASSERT_TRUE(OpenGameWindow(kCookiePage)) << m_launcher.StandardError();
  ASSERT_TRUE(m_server.WaitForRequest("/cookie?seen=1"));
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  const int pageX = kScreenWidth / 2, pageY = kScreenHeight / 2;
  Desktop().MoveTo(pageX, pageY);

  // Cancel: the cookie stays.
  ChooseMenuItem(2);
  ASSERT_TRUE(Desktop().WaitForWindow(m_launcher.Pid(), kClearTitle, nullptr)) << "no question";
  Desktop().Key("Escape");
  ASSERT_TRUE(WaitForQuestion(false));
  const size_t reports = m_server.CountRequests("/cookie?");
  Desktop().Click(pageX, pageY);
  ASSERT_TRUE(m_server.WaitForRequest("/cookie?", nullptr, reports + 1));
  EXPECT_EQ(m_server.CountRequests("/cookie?seen=1"), reports + 1);

  // OK: it is gone (the clearing ends on its own time: the page is asked
  // again until it says so).
  ChooseMenuItem(2);
  ASSERT_TRUE(Desktop().WaitForWindow(m_launcher.Pid(), kClearTitle, nullptr)) << "no question";
  Desktop().Key("alt+o");
  ASSERT_TRUE(WaitForQuestion(false));
  EXPECT_TRUE(WaitUntil([&] {
    Desktop().Click(pageX, pageY);
    const std::vector<std::string> seen = m_server.Requests();
    return !seen.empty() && seen.back() == "/cookie?";
  }));
}

TEST_F(GameCommands, TheBossKeyHidesToTheTrayAndAClickShows) {
  ASSERT_TRUE(Desktop().StartTray()) << "trayer did not take the tray";
  ASSERT_TRUE(OpenGameWindow(kQuietPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  std::string trayId;
  RunProgram("xdotool search --onlyvisible --class trayer 2>/dev/null | head -1", trayId);
  WindowInfo tray;
  const auto trayWidth = [&] {
    std::string geometry;
    RunProgram("xdotool getwindowgeometry --shell " + trayId + " 2>/dev/null", geometry);
    std::istringstream lines(geometry);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("X=", 0) == 0) tray.x = std::atoi(line.c_str() + 2);
      if (line.rfind("Y=", 0) == 0) tray.y = std::atoi(line.c_str() + 2);
      if (line.rfind("WIDTH=", 0) == 0) tray.width = std::atoi(line.c_str() + 6);
      if (line.rfind("HEIGHT=", 0) == 0) tray.height = std::atoi(line.c_str() + 7);
    }
    return tray.width;
  };
  ASSERT_FALSE(trayId.empty());
  const int emptyWidth = trayWidth();

  // F9 (the boss key's): the window goes, an icon comes into the tray.
  Desktop().MoveTo(kScreenWidth / 2, kScreenHeight / 2);
  Desktop().Key("F9");
  EXPECT_TRUE(WaitUntil([&] { return !GameWindowShown(); }));
  ASSERT_TRUE(WaitUntil([&] { return trayWidth() > emptyWidth; })) << "no icon in the tray";

  // The pointer on it brings its tooltip (notityTitle; X11 shows a popup,
  // its text is not readable from outside).
  EXPECT_TRUE(OpenMenu([&] { Desktop().MoveTo(tray.x + tray.width - 8, tray.y + tray.height / 2); }))
      << "no tooltip";

  // A left click on it: the window is back, the icon stays.
  Desktop().Click(tray.x + tray.width - 8, tray.y + tray.height / 2);
  EXPECT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_GT(trayWidth(), emptyWidth);

  // Hidden again, a right click offers the close menu; leaving it removes
  // the icon and brings the window back, never leaving it lost.
  Desktop().MoveTo(kScreenWidth / 2, kScreenHeight / 2);
  Desktop().Key("F9");
  EXPECT_TRUE(WaitUntil([&] { return !GameWindowShown(); }));
  EXPECT_TRUE(OpenMenu([&] { Desktop().RightClick(tray.x + tray.width - 8, tray.y + tray.height / 2); }))
      << "no close menu";
  Desktop().Key("Escape");
  EXPECT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_TRUE(WaitUntil([&] { return trayWidth() == emptyWidth; })) << "the icon stayed";
  Desktop().StopTray();
}

TEST_F(GameCommands, ThePageAskingManyTimesRestartsOnce) {
  const char kRestartPage[] = R"(<html><body><script>
new Image().src = '/asking';
for (var i = 0; i < 50; i++) window.external.JsCallClient('2');
</script></body></html>)";
  ASSERT_TRUE(OpenGameWindow(kRestartPage)) << m_launcher.StandardError();
  ASSERT_TRUE(m_server.WaitForRequest("/asking"));
  // The new instance gets a page that asks nothing.
  m_server.Serve("/game.html", kQuietPage);
  int code = -1;
  ASSERT_TRUE(m_launcher.WaitForExit(&code));
  EXPECT_EQ(code, 0);

  // Exactly one new instance, on the game page again, with its window.
  const std::string exe = m_folder / "game";
  ASSERT_TRUE(m_server.WaitForRequest("/game.html", nullptr, 2)) << "no new instance";
  std::vector<pid_t> running;
  ASSERT_TRUE(WaitUntil([&] {
    running = ProcessesOf(exe);
    return running.size() == 1 && Desktop().WindowsOf(running[0]).size() == 1;
  })) << running.size()
      << " instances";
  EXPECT_EQ(m_server.CountRequests("/game.html"), 2u);
  for (pid_t pid : running) kill(pid, SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(exe).empty(); }));
}

TEST_F(GameCommands, TitlesAndResizesLeaveNoResourcesBehind) {
  const char kTitlesPage[] = R"(<html><body style="margin:0;background:#102030"><script>
var n = 0;
setInterval(function () {
  window.external.JsCallClient('6', 'title ' + n, '');
  if (++n % 100 == 0) new Image().src = '/titles?' + n;
}, 4);
</script></body></html>)";
  ASSERT_TRUE(OpenGameWindow(kTitlesPage)) << m_launcher.StandardError();
  ASSERT_TRUE(WaitForGeometry(0, 0, kScreenWidth, kScreenHeight, &m_window));
  Desktop().DoubleClick(kScreenWidth / 2, 12);
  ASSERT_TRUE(WaitForGeometry((kScreenWidth - kMinimumWidth) / 2, (kScreenHeight - kMinimumHeight) / 2,
                              kMinimumWidth, kMinimumHeight, &m_window));
  const auto resize = [&](int times) {
    for (int i = 0; i < times; ++i) {
      const int width = kMinimumWidth + 20 + (i % 2) * 60, height = kMinimumHeight + 10 + (i % 2) * 40;
      RunCommand("xdotool windowsize " + std::to_string(m_window.id) + " " + std::to_string(width) + " " +
                 std::to_string(height));
      WindowInfo now;
      ASSERT_TRUE(WaitUntil([&] { return GameWindow(&now) && now.width == width && now.height == height; }));
    }
  };

  // The launcher's X resources by kind, and its open descriptors.
  const auto sample = [&] {
    const std::map<std::string, long> x = XResourcesOf(m_window.id);
    std::map<std::string, long> counts;
    for (const std::string& kind : kResourceKinds)
      if (x.count(kind)) counts[kind] = x.at(kind);
    counts["descriptors"] = static_cast<long>(OpenDescriptors(m_launcher.Pid()));
    return counts;
  };
  // Titles run on their own clock; the page reports every hundredth.
  const auto titles = [&](size_t hundreds) {
    ASSERT_TRUE(m_server.WaitForRequest("/titles?", nullptr, m_server.CountRequests("/titles?") + hundreds));
  };

  // Warm up: everything the window makes once is made. Then a run of work
  // and a second run of twice as much. A leak grows with the work: the
  // second run adds about twice what the first did, at least one for every
  // ten resizes. What a machine adds once (its thread pools, WebKit's
  // processes and their pipes, more on more cores) comes in one of the runs,
  // not in both in proportion, and a few objects may be in flight at any
  // sample.
  resize(40);
  titles(4);
  const std::map<std::string, long> start = sample();
  ASSERT_EQ(start.size(), 1u + kResourceKinds.size()) << "xrestop does not see the launcher";
  constexpr int kFirstRun = 50;
  resize(kFirstRun);
  titles(5);
  const std::map<std::string, long> middle = sample();
  resize(2 * kFirstRun);
  titles(10);
  const std::map<std::string, long> end = sample();
  for (const auto& [kind, before] : start) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(middle.count(kind) && end.count(kind));
    const long first = middle.at(kind) - before, second = end.at(kind) - middle.at(kind);
    EXPECT_FALSE(GrowsWithWork(first, second, 2 * kFirstRun))
        << before << " -> " << middle.at(kind) << " -> " << end.at(kind);
  }
}

}  // namespace
