// The game window on the WebView2 road: Wine reports Windows 10, and
// Microsoft's real loader, which the launcher carries and writes, finds the
// tests' stand-in runtime through WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
// (tests/support/stand_in_webview2). The stand-in plays the pages of a
// scenario and logs every call the launcher makes into it; what the tests
// check is that log, the windows and the process, from outside.
//
// The stand-in runs no script: a document's bridge call is the message the
// launcher's document-created script would post ("JsCallClient:" and the
// counted arguments, page_message_bridge.h).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../win/net/loopback_http_server.h"
#include "e2e_support.h"
#include "game_window_driver.h"
#include "process_driver.h"
#include "screen_input.h"
#include "stand_in_webview2_session.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr char kGameUrl[] = "http://game.test/play";

HWND FindChildOfClass(HWND parent, const wchar_t* className) {
  HWND found = nullptr;
  struct Search {
    const wchar_t* name;
    HWND* out;
  } search{className, &found};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[64] = L"";
        GetClassNameW(hwnd, name, 64);
        if (wcscmp(name, s->name) != 0) return TRUE;
        *s->out = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return found;
}

class WebView2PageTest : public ::testing::Test {
 protected:
  void SetUp() override { EXPECT_TRUE(SetWineReportsWindows10(true)); }
  void TearDown() override {
    if (m_process.Pid() && !m_process.HasExited()) KillProcess(m_process.Pid());
    EXPECT_TRUE(SetWineReportsWindows10(false));
    m_session.reset();
  }

  // Packs the sample skin with firstUrl = kGameUrl as game.exe, starts it
  // on the stand-in runtime with `scenario`, and waits for the game page to
  // be committed in WebView2.
  void Launch(const std::string& scenario, std::vector<std::pair<std::string, std::string>> globals = {}) {
    m_dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_session.reset(new StandInWebView2Session(m_dir, scenario));
    ASSERT_TRUE(m_session->Ready());
    const std::string exe = m_dir + "\\wv2_game.exe";
    globals.push_back({"firstUrl", kGameUrl});
    globals.push_back({"server", ""});
    ArchiveFiles files{{"config/cg.txt", SampleConfigWith(SAMPLE_SKIN_DIR, globals)},
                       {"config/main1.png", SampleSkinFile("main1.png")},
                       {"config/style.png", SampleSkinFile("style.png")},
                       {"config/logo.png", SampleSkinFile("logo.png")}};
    ASSERT_TRUE(WriteLauncher(exe, MakeArchive(files)));
    // The system control must not be what shows the page.
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", nullptr);
    ASSERT_TRUE(m_process.Start(exe, m_dir));
    m_game = FindGameWindow(m_process.Pid(), kTimeoutMs);
    ASSERT_NE(m_game, nullptr) << "no game window";
    ASSERT_TRUE(LogHas(std::string("commit top ") + kGameUrl + " scripts=1")) << Log();
  }

  // A file no test has made yet, for a scenario's loads-when.
  std::string GatePath() {
    const std::string gate =
        ScratchDir(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "Gate") +
        "\\go.txt";
    DeleteFileW(Widen(gate).c_str());
    return gate;
  }
  // text inside a scenario's quotes: \\ and \" are its escapes.
  static std::string ScenarioText(const std::string& text) {
    std::string quoted;
    for (char c : text) quoted += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    return quoted;
  }
  bool LogHas(const std::string& line, DWORD timeoutMs = kTimeoutMs) {
    return WaitUntil([&] { return m_session->FindLine(line) >= 0; }, timeoutMs);
  }
  std::string Log() const {
    std::string text;
    for (const std::string& line : m_session->LogLines()) text += line + "\n";
    return text;
  }
  // Every event the launcher's thread had queued has been handled.
  bool RoundTrip() {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(m_game, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &ignored) != 0;
  }

  std::string m_dir;
  std::unique_ptr<StandInWebView2Session> m_session;
  DrivenProcess m_process;
  HWND m_game = nullptr;
};

TEST_F(WebView2PageTest, TheGamePageRunsInWebView2WithAGameClientsSettings) {
  Launch(std::string("page ") + kGameUrl + "\n");
  // Inside the page area (the placeholder, child 170), the runtime's window.
  const HWND area = GetDlgItem(m_game, 170);
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return FindChildOfClass(area, L"StandInWebView2") != nullptr; }, kTimeoutMs));
  const std::string log = Log();
  for (const char* line :
       {"Settings.put_AreDefaultContextMenusEnabled 0", "Settings.put_AreDevToolsEnabled 0",
        "Settings.put_IsZoomControlEnabled 0", "Settings.put_AreBrowserAcceleratorKeysEnabled 0",
        "Settings.put_AreHostObjectsAllowed 0"})
    EXPECT_GE(m_session->FindLine(line), 0) << line << "\n" << log;
  // The user-data folder is the executable's own, beside its loader.
  EXPECT_NE(log.find("\\\\launcher\\\\wv2_game\\\\WebView2\""), std::string::npos) << log;
  // The bridge's script is registered before the page is asked for.
  const int script = m_session->FindLine("AddScriptToExecuteOnDocumentCreated *");
  const int navigate = m_session->FindLine(std::string("Navigate ") + kGameUrl);
  EXPECT_GE(script, 0);
  EXPECT_GT(navigate, script);
}

TEST_F(WebView2PageTest, BridgeCallsOfTheTopAreHonouredAndOfAForeignFrameRefused) {
  const std::string gate = GatePath();
  const std::string quoted = ScenarioText(gate);
  Launch(std::string("page ") + kGameUrl + "\nframe ad http://ad.example.net/frame\n" + "loads-when \"" +
         quoted + "\"\nmessage \"JsCallClient:s1:1\"\n" +
         "page http://ad.example.net/frame\nmessage \"JsCallClient:s1:1\"\n");
  // Command 1 from the advertiser's frame: heard, and refused.
  ASSERT_TRUE(LogHas("raise WebMessageReceived ad http://ad.example.net/frame *")) << Log();
  ASSERT_TRUE(RoundTrip());
  EXPECT_FALSE(m_process.HasExited());
  // The same command from the game page ends the client.
  ASSERT_TRUE(WriteWholeFile(gate, std::vector<uint8_t>{'g', 'o'}));
  DWORD code = 99;
  EXPECT_TRUE(m_process.WaitForExit(kTimeoutMs, &code)) << Log();
  EXPECT_EQ(code, 0u);
}

// A frame from a host bridgeHosts names speaks for itself: its command 1
// ends the client.
TEST_F(WebView2PageTest, AFrameOfAnAllowedHostIsHonoured) {
  // Held until the test has the window, which the call ends.
  const std::string gate = GatePath();
  Launch(std::string("page ") + kGameUrl + "\nframe pay http://pay.example.com/order\n" +
             "page http://pay.example.com/order\nloads-when \"" + ScenarioText(gate) +
             "\"\nmessage \"JsCallClient:s1:1\"\n",
         {{"bridgeHosts", "pay.example.com"}});
  ASSERT_TRUE(WriteWholeFile(gate, std::vector<uint8_t>{'g', 'o'}));
  DWORD code = 99;
  EXPECT_TRUE(m_process.WaitForExit(kTimeoutMs, &code)) << Log();
  EXPECT_EQ(code, 0u);
  EXPECT_GE(m_session->FindLine("raise WebMessageReceived pay http://pay.example.com/order *"), 0) << Log();
}

// The identity report goes back to the game page as the arguments of its
// ClientCallJs, each a JSON string literal of the call's script.
TEST_F(WebView2PageTest, TheReplyCallsThePageFunctionWithItsTextsAsData) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve("/ip", HttpReply(200, "<html>\r\nYour address: [203.0.113.7] seen\r\n</html>\r\n"));
  Launch(std::string("page ") + kGameUrl + "\nmessage \"JsCallClient:s1:7\"\n",
         {{"ipLookupUrl", server.Url("/ip")}});
  ASSERT_TRUE(LogHas(std::string("ExecuteScript ") + kGameUrl + " *")) << Log();
  const std::string line = m_session->LogLines()[static_cast<size_t>(
      m_session->FindLine(std::string("ExecuteScript ") + kGameUrl + " *"))];
  // In the log's quoting: f("5","<address>,203.0.113.7,sample").
  EXPECT_NE(line.find("var f=window.ClientCallJs;if(typeof f!=='function')return false;f(\\\"5\\\",\\\""),
            std::string::npos)
      << line;
  EXPECT_NE(line.find(",203.0.113.7,sample\\\");return true;})()"), std::string::npos) << line;
}

// The settings menu's cache item: Cancel clears nothing, OK empties the
// WebView2 profile's caches and cookies.
TEST_F(WebView2PageTest, ClearingTheCacheEmptiesTheProfilesCachesAndCookies) {
  Launch(std::string("page ") + kGameUrl + "\n");
  const char kCleared[] = "Profile.ClearBrowsingData *";
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    PostMessageW(m_game, WM_COMMAND, MAKEWPARAM(2036, 0), 0);
    MessageBoxInfo box;
    ASSERT_TRUE(m_process.WaitForMessageBox(kTimeoutMs, &box));
    EXPECT_EQ(box.caption, u8"清理缓存");
    AnswerMessageBox(box.hwnd, answer);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kTimeoutMs));
    ASSERT_TRUE(RoundTrip());
    if (answer == IDCANCEL) {
      EXPECT_LT(m_session->FindLine(kCleared), 0) << Log();
    }
  }
  // Caches (0x100) and cookies (0x40): the pages' own storage stays.
  EXPECT_TRUE(LogHas("Profile.ClearBrowsingData 0x00000140")) << Log();
  EXPECT_FALSE(m_process.HasExited());
}

TEST_F(WebView2PageTest, DownloadsAreCancelledAndNewWindowsNeverOpenInTheClient) {
  Launch(std::string("page ") + kGameUrl + "\ndownload http://game.test/setup.exe\n" +
         "new-window http://game.test/news\nnew-window javascript:alert(1)\n");
  EXPECT_TRUE(LogHas("download http://game.test/setup.exe cancelled")) << Log();
  EXPECT_TRUE(LogHas("new-window http://game.test/news handled")) << Log();
  EXPECT_TRUE(LogHas("new-window javascript:alert(1) handled")) << Log();
}

TEST_F(WebView2PageTest, TheBossKeyWorksWhileThePageHasTheFocus) {
  Launch(std::string("page ") + kGameUrl + "\n");
  const HWND area = GetDlgItem(m_game, 170);
  HWND page = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (page = FindChildOfClass(area, L"StandInWebView2")) != nullptr; }, kTimeoutMs));
  ASSERT_TRUE(IsWindowVisible(m_game));
  // F9 is the sample skin's boss key. The key goes to the page's window
  // directly, as the runtime's own window would get it, not through the
  // launcher's queue (which would hand it to the game window first).
  SendMessageW(page, WM_KEYDOWN, VK_F9, 1);
  EXPECT_TRUE(LogHas("key 0x00000078 down handled")) << Log();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(m_game); }, kTimeoutMs));
}

// The login window on the WebView2 road: its page area is a window of its
// own (the controls layer is layered, and WebView2 draws nothing inside
// one), owned by the controls layer and kept over the area of the skin.
class WebView2LoginTest : public WebView2PageTest {
 protected:
  static constexpr char kLoginPage[] = "http://login.test/login.html";
  static constexpr char kMarker[] = "launcher-game:http://game.test/play";

  // The sample skin without firstUrl, its login area on kLoginPage.
  void LaunchLogin(const std::string& scenario) {
    m_dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_session.reset(new StandInWebView2Session(m_dir, scenario));
    ASSERT_TRUE(m_session->Ready());
    std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""}, {"server", ""}});
    const std::string sampleLoginUrl = "url=http://127.0.0.1:8765/login.html";
    const size_t at = config.find(sampleLoginUrl);
    ASSERT_NE(at, std::string::npos);
    config.replace(at, sampleLoginUrl.size(), std::string("url=") + kLoginPage);
    const std::string exe = m_dir + "\\wv2_login.exe";
    ASSERT_TRUE(WriteLauncher(exe, MakeArchive(SampleSkinArchive(config))));
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", nullptr);
    ASSERT_TRUE(m_process.Start(exe, m_dir));
  }
  // The login page's own window, once shown.
  HWND LoginPageWindow() const {
    for (HWND hwnd : m_process.TopLevelWindows()) {
      wchar_t name[64] = L"";
      GetClassNameW(hwnd, name, 64);
      if (wcscmp(name, L"LauncherLoginPage") == 0) return hwnd;
    }
    return nullptr;
  }
  HWND WaitForLoginPage() {
    HWND page = nullptr;
    WaitUntil([&] { return (page = LoginPageWindow()) != nullptr; }, kTimeoutMs);
    return page;
  }
  // The sample's login area (link4) in screen coordinates of the controls
  // layer as it stands now.
  static RECT AreaOnScreen(HWND controls) {
    POINT corner{440, 124};
    ClientToScreen(controls, &corner);
    return RECT{corner.x, corner.y, corner.x + 236, corner.y + 256};
  }
  static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

TEST_F(WebView2LoginTest, ThePageAreaIsAWindowOfItsOwnOverTheSkinAndMovesWithIt) {
  LaunchLogin(std::string("page ") + kLoginPage + "\n");
  const HWND page = WaitForLoginPage();
  ASSERT_NE(page, nullptr) << Log();
  ASSERT_TRUE(LogHas(std::string("commit top ") + kLoginPage + " scripts=1")) << Log();
  EXPECT_NE(FindChildOfClass(page, L"StandInWebView2"), nullptr);
  EXPECT_EQ(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  // Owned by the controls layer (layered, colour-keyed), which holds no
  // page of its own.
  const HWND controls = GetWindow(page, GW_OWNER);
  ASSERT_NE(controls, nullptr);
  EXPECT_NE(GetWindowLongW(controls, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(GetDlgItem(controls, 150), nullptr);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(page, &rect));
  EXPECT_TRUE(SameRect(rect, AreaOnScreen(controls)))
      << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;

  // The skin window moved (as a drag moves it): the pair and the page follow.
  const HWND skin = GetWindow(controls, GW_OWNER);
  ASSERT_NE(skin, nullptr);
  RECT skinRect{};
  ASSERT_TRUE(GetWindowRect(skin, &skinRect));
  ASSERT_TRUE(SetWindowPos(skin, nullptr, skinRect.left + 40, skinRect.top + 30, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(WaitUntil(
      [&] {
        RECT now{};
        GetWindowRect(page, &now);
        return now.left == skinRect.left + 40 + (rect.left - skinRect.left) &&
               SameRect(now, AreaOnScreen(controls));
      },
      kTimeoutMs));
}

TEST_F(WebView2LoginTest, TheTopDocumentsHandOffOpensTheGameWindow) {
  LaunchLogin(std::string("page ") + kLoginPage + "\nnavigate " + kMarker + "\n");
  m_game = FindGameWindow(m_process.Pid(), kTimeoutMs);
  ASSERT_NE(m_game, nullptr) << "no game window\n" << Log();
  EXPECT_GE(m_session->FindLine(std::string("raise NavigationStarting top ") + kMarker), 0) << Log();
  EXPECT_TRUE(LogHas(std::string("commit top ") + kGameUrl + " scripts=1")) << Log();
  EXPECT_TRUE(WaitUntil([&] { return LoginPageWindow() == nullptr; }, kTimeoutMs));
}

// A frame does not choose the game: its navigation to the marker is
// cancelled and the login window stays.
TEST_F(WebView2LoginTest, AFramesNavigationToTheMarkerIsRefused) {
  LaunchLogin(std::string("page ") + kLoginPage + "\nframe ad http://ad.test/banner\n" +
              "page http://ad.test/banner\nnavigate " + kMarker + "\n");
  ASSERT_TRUE(LogHas(std::string("cancelled ad ") + kMarker)) << Log();
  const HWND page = WaitForLoginPage();
  ASSERT_NE(page, nullptr) << Log();
  DWORD_PTR ignored = 0;
  ASSERT_NE(SendMessageTimeoutW(GetWindow(page, GW_OWNER), WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &ignored),
            0);
  EXPECT_EQ(FindGameWindow(m_process.Pid(), 0), nullptr) << Log();
  EXPECT_EQ(m_session->FindLine(std::string("Navigate ") + kGameUrl), -1) << Log();
  EXPECT_NE(LoginPageWindow(), nullptr);
  EXPECT_FALSE(m_process.HasExited());
}

}  // namespace
