// The login page of a packed launcher (sample skin, no firstUrl), played by
// the stand-in browser control: the page's navigation to a URL carrying
// gameheader hands the game over and the game window opens on it; the html
// areas stay hidden behind the placeholder colour until the first browser
// has completed its first document, and then appear together.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "game_window_driver.h"
#include "process_driver.h"
#include "screen_input.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr char kLoginPage[] = "http://login.test/login.html";
constexpr char kAfterPage[] = "http://login.test/after.html";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The URLs the top-level browser of the n-th control created (1-based) was
// asked to open, in order. Lines of several controls interleave in the log;
// a control's lines are told apart by the order of "create" lines only as
// far as one control is created after the other has finished navigating,
// which holds here: the game window's browser is made after the login
// window has closed.
std::vector<std::string> NavigationsAfterCreate(const std::string& log, int n) {
  std::vector<std::string> urls;
  int creates = 0;
  for (const std::string& line : Lines(log)) {
    if (line == "create") {
      ++creates;
      continue;
    }
    if (creates == n && line.rfind("navigate top ", 0) == 0) urls.push_back(line.substr(13));
  }
  return urls;
}

// The sample skin's configuration with its link5 section replaced.
std::string ConfigWithLink5(const std::string& section) {
  std::string text = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""}, {"server", ""}});
  const size_t start = text.find("[link5]");
  if (start == std::string::npos) return text;
  size_t end = text.find("\r\n\r\n", start);
  end = end == std::string::npos ? text.size() : end;
  text.replace(start, end - start, section);
  return text;
}

class LoginPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL))); }

  void TearDown() override {
    if (!m_exe.empty()) {
      for (DWORD pid : ProcessesRunning(m_exe, 0)) KillProcess(pid);
    }
  }

  // Packs the sample skin with `config`, writes the scenario and starts it.
  bool Launch(const std::string& name, const std::string& config, const std::string& scenario) {
    m_dir = ScratchDir(name);
    m_exe = m_dir + "\\game.exe";
    m_log = m_dir + "\\browser.log";
    if (!WriteLauncher(m_exe, MakeArchive(SampleSkinArchive(config)))) return false;
    const std::string scenarioPath = m_dir + "\\scenario.txt";
    if (!WriteWholeFile(scenarioPath, std::vector<uint8_t>(scenario.begin(), scenario.end()))) return false;
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", Widen(scenarioPath).c_str());
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", Widen(m_log).c_str());
    return m_process.Start(m_exe, m_dir);
  }

  // The login controls layer: the process's window that holds html area 150.
  HWND LoginControls() const {
    for (HWND hwnd : m_process.TopLevelWindows()) {
      if (GetDlgItem(hwnd, 150)) return hwnd;
    }
    return nullptr;
  }
  bool LoginWindowOpen() const {
    for (HWND hwnd : m_process.TopLevelWindows()) {
      if (IsWindowVisible(hwnd) && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) return true;
    }
    return false;
  }

  std::string m_dir, m_exe, m_log;
  DrivenProcess m_process;
};

struct HandOffCase {
  const char* name;
  const char* pageGoesTo;  // where the login page navigates
  const char* gameUrl;     // what the game window must open; "" for none
  bool pageStays;          // the address is no page: the navigation is cancelled, the login page stays
};

class HandOff : public LoginPageTest, public ::testing::WithParamInterface<HandOffCase> {};

// The sample's gameheader is "launcher-game:".
TEST_P(HandOff, OpensTheGameWindowOnTheHandedUrl) {
  const HandOffCase& c = GetParam();
  // Where no game is handed over, the page the login page went to goes on
  // to one more page: its completion is the sign that the navigation the
  // launcher judged, and whatever that judgement posted, is behind us.
  // An address that is no page is cancelled: the login page itself goes on.
  std::string scenario = std::string("page ") + kLoginPage + "\nnavigate \"" + c.pageGoesTo + "\"\n";
  if (c.pageStays)
    scenario += std::string("navigate ") + kAfterPage + "\n";
  else if (*c.gameUrl == '\0')
    scenario += std::string("page \"") + c.pageGoesTo + "\"\nnavigate " + kAfterPage + "\n";
  std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""}, {"server", ""}});
  const std::string sampleLoginUrl = "url=http://127.0.0.1:8765/login.html";
  const size_t at = config.find(sampleLoginUrl);
  ASSERT_NE(at, std::string::npos);
  config.replace(at, sampleLoginUrl.size(), std::string("url=") + kLoginPage);
  ASSERT_TRUE(Launch(std::string("hand_off_") + c.name, config, scenario));

  if (*c.gameUrl == '\0') {
    // The page just goes on: its next page completes in the login window,
    // and the one after it.
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadText(m_log).find(std::string("complete top ") + kAfterPage) != std::string::npos; },
        kTimeoutMs))
        << ReadText(m_log);
    const std::string log = ReadText(m_log);
    if (c.pageStays) {
      EXPECT_NE(log.find(std::string("cancelled top ") + c.pageGoesTo + "\n"), std::string::npos) << log;
      EXPECT_EQ(log.find(std::string("complete top ") + c.pageGoesTo), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(std::string("complete top ") + c.pageGoesTo), std::string::npos) << log;
    }
    EXPECT_EQ(FindGameWindow(m_process.Pid(), 0), nullptr);
    EXPECT_TRUE(LoginWindowOpen());
    EXPECT_FALSE(m_process.HasExited());
    return;
  }

  HWND game = FindGameWindow(m_process.Pid(), kTimeoutMs);
  ASSERT_NE(game, nullptr) << "no game window; log:\n" << ReadText(m_log);
  EXPECT_FALSE(LoginWindowOpen());
  // The game window's browser (the second control made) opens about:blank
  // and then exactly the game URL.
  std::vector<std::string> urls;
  ASSERT_TRUE(
      WaitUntil([&] { return (urls = NavigationsAfterCreate(ReadText(m_log), 2)).size() >= 2; }, 10000))
      << ReadText(m_log);
  EXPECT_EQ(urls[0], "about:blank");
  EXPECT_EQ(urls[1], c.gameUrl);
  // The marker is the login window's to judge, whatever its scheme: the
  // rule for schemes that are no pages let it past.
  EXPECT_EQ(ReadText(m_log).find(std::string("cancelled top ") + c.pageGoesTo), std::string::npos)
      << ReadText(m_log);
}

// A file dropped on the login page's area: the control is not a drop
// target, so the page stays.
TEST_F(LoginPageTest, AFileDroppedOnThePageDoesNotReplaceIt) {
  const std::string dropped = "file:///C:/users/player/dropped.html";
  const std::string scenario = std::string("page ") + kLoginPage + "\ndrop-file " + dropped + "\n";
  std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""}, {"server", ""}});
  const std::string sampleLoginUrl = "url=http://127.0.0.1:8765/login.html";
  const size_t at = config.find(sampleLoginUrl);
  ASSERT_NE(at, std::string::npos);
  config.replace(at, sampleLoginUrl.size(), std::string("url=") + kLoginPage);
  ASSERT_TRUE(Launch("login_drop", config, scenario));

  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(m_log).find("drop-refused top " + dropped) != std::string::npos; }, kTimeoutMs))
      << ReadText(m_log);
  EXPECT_EQ(ReadText(m_log).find("navigate top " + dropped), std::string::npos) << ReadText(m_log);
  EXPECT_TRUE(LoginWindowOpen());
}

// window.print() from a frame of the login page: no print dialog opens.
TEST_F(LoginPageTest, PrintFromAFrameOpensNoDialog) {
  const std::string scenario = std::string("page ") + kLoginPage +
                               "\nframe ad http://ad.test/banner\nnavigate " + kAfterPage +
                               "\npage http://ad.test/banner\nprint\nprint\n";
  std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""}, {"server", ""}});
  const std::string sampleLoginUrl = "url=http://127.0.0.1:8765/login.html";
  const size_t at = config.find(sampleLoginUrl);
  ASSERT_NE(at, std::string::npos);
  config.replace(at, sampleLoginUrl.size(), std::string("url=") + kLoginPage);
  ASSERT_TRUE(Launch("login_print", config, scenario));

  // The login page goes on to its next page once its frame has printed.
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(m_log).find(std::string("complete top ") + kAfterPage) != std::string::npos; },
      kTimeoutMs))
      << ReadText(m_log);
  const std::string log = ReadText(m_log);
  EXPECT_NE(log.find("print ad http://ad.test/banner host"), std::string::npos) << log;
  EXPECT_EQ(log.find("print-dialog"), std::string::npos) << log;
  EXPECT_TRUE(LoginWindowOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Urls, HandOff,
    ::testing::Values(HandOffCase{"header_first", "launcher-game:http://game.test/play?s=3&u=7",
                                  "http://game.test/play?s=3&u=7", false},
                      // What the marker yields must be a web page: anything else opens
                      // nothing, and an address of the marker's scheme is no page either:
                      // the login page stays and goes on.
                      HandOffCase{"header_twice", "launcher-game:launcher-game:http://game.test/", "", true},
                      HandOffCase{"script_url", "launcher-game:javascript:window.external.JsCallClient('1')",
                                  "", true},
                      HandOffCase{"file_url", "launcher-game:file:///C:/windows/system32/calc.exe", "", true},
                      HandOffCase{"about_url", "launcher-game:about:blank", "", true},
                      HandOffCase{"header_inside", "http://login.test/enter?to=launcher-game:play",
                                  "http://login.test/enter?to=launcher-game:play", false},
                      HandOffCase{"no_header", "http://login.test/news.html", "", false}),
    [](const ::testing::TestParamInfo<HandOffCase>& info) { return std::string(info.param.name); });

// The sample's configuration with its login page at kLoginPage (and the
// [global] keys given).
std::string LoginConfig(std::vector<std::pair<std::string, std::string>> globals = {}) {
  globals.push_back({"firstUrl", ""});
  globals.push_back({"server", ""});
  std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, globals);
  const std::string sampleLoginUrl = "url=http://127.0.0.1:8765/login.html";
  const size_t at = config.find(sampleLoginUrl);
  if (at != std::string::npos) config.replace(at, sampleLoginUrl.size(), std::string("url=") + kLoginPage);
  return config;
}

// A frame of another host inside the login page navigates itself to a
// marker address of its own: it loads in the frame and opens nothing; the
// frame goes on to one more page, whose completion says the judgement is
// behind us.
TEST_F(LoginPageTest, AFrameOfAnotherHostDoesNotHandOver) {
  ASSERT_TRUE(
      Launch("hand_off_foreign_frame", LoginConfig(),
             std::string("page ") + kLoginPage +
                 "\nframe ad http://ads.test/ad.html\n"
                 "page http://ads.test/ad.html\nnavigate \"http://ads.test/evilgame.html?launcher-game:\"\n"
                 "page \"http://ads.test/evilgame.html?launcher-game:\"\n"
                 "navigate http://ads.test/after.html\n"));
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(m_log).find("complete ad http://ads.test/after.html") != std::string::npos; },
      kTimeoutMs))
      << ReadText(m_log);
  EXPECT_NE(ReadText(m_log).find("complete ad http://ads.test/evilgame.html?launcher-game:"),
            std::string::npos);
  EXPECT_EQ(FindGameWindow(m_process.Pid(), 0), nullptr);
  EXPECT_TRUE(LoginWindowOpen());
  EXPECT_FALSE(m_process.HasExited());
}

// The operator's own sign-in frame (the login page's host) hands over.
TEST_F(LoginPageTest, TheOperatorsOwnFrameHandsOver) {
  ASSERT_TRUE(
      Launch("hand_off_own_frame", LoginConfig(),
             std::string("page ") + kLoginPage +
                 "\nframe signin http://login.test/signin.html\n"
                 "page http://login.test/signin.html\nnavigate \"launcher-game:http://game.test/play\"\n"));
  ASSERT_NE(FindGameWindow(m_process.Pid(), kTimeoutMs), nullptr) << ReadText(m_log);
  std::vector<std::string> urls;
  ASSERT_TRUE(
      WaitUntil([&] { return (urls = NavigationsAfterCreate(ReadText(m_log), 2)).size() >= 2; }, 10000))
      << ReadText(m_log);
  EXPECT_EQ(urls[1], "http://game.test/play");
}

// With handOffHosts set, a marker leading to another host is cancelled and
// the login page stays; its next hand-off, to a listed host, opens the game.
TEST_F(LoginPageTest, HandOffHostsRefuseAGameOnAnyOtherHost) {
  ASSERT_TRUE(Launch("hand_off_hosts", LoginConfig({{"handOffHosts", "*.game.test"}}),
                     std::string("page ") + kLoginPage +
                         "\nnavigate \"launcher-game:http://other.test/play\"\n"
                         "navigate \"launcher-game:http://s1.game.test/play\"\n"));
  ASSERT_NE(FindGameWindow(m_process.Pid(), kTimeoutMs), nullptr) << ReadText(m_log);
  EXPECT_NE(ReadText(m_log).find("cancelled top launcher-game:http://other.test/play"), std::string::npos)
      << ReadText(m_log);
  std::vector<std::string> urls;
  ASSERT_TRUE(
      WaitUntil([&] { return (urls = NavigationsAfterCreate(ReadText(m_log), 2)).size() >= 2; }, 10000))
      << ReadText(m_log);
  EXPECT_EQ(urls[1], "http://s1.game.test/play");
}

bool Near(uint32_t pixel, COLORREF color, int tolerance) {
  return std::abs(static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>(GetRValue(color))) <= tolerance &&
         std::abs(static_cast<int>((pixel >> 8) & 0xFF) - static_cast<int>(GetGValue(color))) <= tolerance &&
         std::abs(static_cast<int>(pixel & 0xFF) - static_cast<int>(GetBValue(color))) <= tolerance;
}

// Two html areas: the sample's link4 and a second one in place of link5.
// The first browser's blank page is held until the placeholder has been
// seen; the second area's own page never loads.
TEST_F(LoginPageTest, PlaceholderUntilTheFirstDocumentThenBothAreasAppear) {
  constexpr COLORREF kPlaceholder = 2232843;  // the sample's loginCenterColor
  const RECT second{40, 130, 240, 330};
  const std::string link5 =
      "[link5]\r\ntype=4\r\nurl=http://login.test/side.html\r\nx=" + std::to_string(second.left) +
      "\r\ny=" + std::to_string(second.top) + "\r\nwidth=" + std::to_string(second.right - second.left) +
      "\r\nheight=" + std::to_string(second.bottom - second.top);
  const std::string gate = ScratchDir("login_two_areas_gate") + "\\go-ahead.txt";
  const std::string scenario = "page about:blank\nloads-when " + ScenarioString(gate) +
                               "\n"
                               "page http://login.test/side.html\nloads-after 600000\n";
  ASSERT_TRUE(Launch("login_two_areas", ConfigWithLink5(link5), scenario));

  HWND controls = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (controls = LoginControls()) && GetDlgItem(controls, 151); }, kTimeoutMs));
  // Settled: the controls layer first appears at its template's place and is
  // then laid over the skin window's client area.
  HWND skin = GetWindow(controls, GW_OWNER);
  ASSERT_TRUE(WaitUntil(
      [&] {
        RECT layer{}, client{};
        GetWindowRect(controls, &layer);
        GetClientRect(skin, &client);
        MapWindowPoints(skin, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return EqualRect(&layer, &client) != FALSE;
      },
      kTimeoutMs));
  HWND first = GetDlgItem(controls, 150);
  HWND other = GetDlgItem(controls, 151);
  EXPECT_FALSE(IsWindowVisible(first));
  EXPECT_FALSE(IsWindowVisible(other));

  // The placeholder fills the last area built (the second one).
  RECT onScreen = second;
  MapWindowPoints(controls, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
  const RECT probe{onScreen.left + 20, onScreen.top + 20, onScreen.right - 20, onScreen.bottom - 20};
  // Nothing else on the display may cover the area. Under Wine the display's
  // stacking of the two layers can lag behind the windows' order; raising
  // the controls layer (without activating anything) brings them in line.
  SetWindowPos(controls, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const POINT centre{(probe.left + probe.right) / 2, (probe.top + probe.bottom) / 2};
  HWND atCentre = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (atCentre = WindowFromPoint(centre)) == controls; }, kTimeoutMs))
      << "covered by " << ClassNameOf(atCentre) << " \"" << WindowTextUtf8(atCentre) << "\"";
  std::vector<uint32_t> pixels;
  bool placeholder = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        placeholder = ReadScreen(probe, pixels) && !pixels.empty() &&
                      Near(pixels[pixels.size() / 2], kPlaceholder, 2) &&
                      Near(pixels.front(), kPlaceholder, 2) && Near(pixels.back(), kPlaceholder, 2);
        return placeholder || IsWindowVisible(first);
      },
      kTimeoutMs));
  EXPECT_TRUE(placeholder) << "centre pixel 0x" << std::hex
                           << (pixels.empty() ? 0 : pixels[pixels.size() / 2]);
  EXPECT_EQ(ReadText(m_log).find("complete top about:blank"), std::string::npos)
      << "the placeholder was checked after the first document";

  // The first document completes: both appear together, and the area shows
  // the page (the stand-in paints white) instead of the placeholder.
  ASSERT_TRUE(WriteWholeFile(gate, std::vector<uint8_t>{'g', 'o'}));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(first) != FALSE; }, kTimeoutMs));
  // Shown one after the other by the same event; the second area's own page
  // never completes.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(other) != FALSE; }, kTimeoutMs));
  EXPECT_EQ(ReadText(m_log).find("complete top http://login.test/side.html"), std::string::npos);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return ReadScreen(probe, pixels) && !pixels.empty() && Near(pixels[pixels.size() / 2], 0xFFFFFF, 8);
      },
      kTimeoutMs))
      << "centre pixel 0x" << std::hex << (pixels.empty() ? 0 : pixels[pixels.size() / 2]);
}

}  // namespace
