// The game window of a packed launcher (sample skin, firstUrl set), driven
// from outside: geometry of the window and its children, pixels of the
// frame, the hit test, the states, keys, close paths and the script bridge.
// Pages are played by the stand-in browser control, which logs every call
// the launcher makes into the page.
// winsock2.h before windows.h; GDI+ needs the COM declarations first.
#include <winsock2.h>

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>
#include <iphlpapi.h>
#include <wininet.h>

#include <algorithm>
#include <functional>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../win/net/loopback_http_server.h"
#include "e2e_support.h"
#include "game_window_driver.h"
#include "gtest/gtest.h"
#include "process_driver.h"
#include "recorded_links.h"
#include "screen_input.h"

namespace {

// Generous: the machines are shared, and every wait ends as soon as what it
// waits for is there.
constexpr DWORD kTimeoutMs = 20000;
constexpr int kTitleBand = 27;  // h2 of the sample skin
constexpr char kGameUrl[] = "http://game.test/play";
constexpr char kGate[] = "$GATE";          // in a scenario: the path of GameWindowTest::GatePath()
constexpr COLORREF kTitleColor = 9098480;  // the sample's titleColor

// Pixels of the title colour: the title text has been drawn.
int TitleColouredPixels(const std::vector<uint32_t>& pixels) {
  int n = 0;
  for (uint32_t p : pixels) {
    n += std::abs(static_cast<int>((p >> 16) & 0xFF) - GetRValue(kTitleColor)) <= 24 &&
         std::abs(static_cast<int>((p >> 8) & 0xFF) - GetGValue(kTitleColor)) <= 24 &&
         std::abs(static_cast<int>(p & 0xFF) - GetBValue(kTitleColor)) <= 24;
  }
  return n;
}

RECT WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, int id) {
  RECT r = WindowRectOf(GetDlgItem(parent, id));
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

std::string Describe(const RECT& r) {
  char buf[80];
  snprintf(buf, sizeof buf, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
  return buf;
}

class GameWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL))); }

  // Packs the sample skin with firstUrl = kGameUrl (plus `globals`), writes
  // the scenario, starts the launcher and waits for its game window, laid
  // out maximized over the work area. kGate in the scenario stands for the
  // file that OpenGate() creates.
  void Launch(std::string scenario, std::vector<std::pair<std::string, std::string>> globals = {},
              bool waitForWindow = true) {
    m_dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_exe = m_dir + "\\game.exe";
    m_log = m_dir + "\\browser.log";
    for (size_t at = scenario.find(kGate); at != std::string::npos; at = scenario.find(kGate, at)) {
      const std::string quoted = ScenarioString(GatePath());
      scenario.replace(at, std::strlen(kGate), quoted);
      at += quoted.size();
    }
    globals.push_back({"firstUrl", kGameUrl});
    ArchiveFiles files{{"config/cg.txt", SampleConfigWith(SAMPLE_SKIN_DIR, globals)},
                       {"config/main1.png", SampleSkinFile("main1.png")},
                       {"config/style.png", SampleSkinFile("style.png")},
                       {"config/logo.png", SampleSkinFile("logo.png")}};
    ASSERT_TRUE(WriteLauncher(m_exe, MakeArchive(files)));
    const std::string scenarioPath = m_dir + "\\scenario.txt";
    WriteWholeFile(scenarioPath, std::vector<uint8_t>(scenario.begin(), scenario.end()));
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", Widen(scenarioPath).c_str());
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", Widen(m_log).c_str());
    ASSERT_TRUE(m_process.Start(m_exe, m_dir));
    if (!waitForWindow) return;
    m_game = FindGameWindow(m_process.Pid(), 15000);
    ASSERT_NE(m_game, nullptr) << "no game window";
    // The dialog is visible from its creation on; the logo is its last child
    // and the layout follows, first with the normal window's frame, then
    // maximized: the window over the work area, the browser filling it below
    // the title band.
    ASSERT_TRUE(WaitUntil(
        [&] {
          const RECT work = WorkArea();
          return GetDlgItem(m_game, 300) != nullptr && SameRect(WindowRectOf(m_game), work) &&
                 SameRect(ChildRect(m_game, 170),
                          RECT{0, kTitleBand, work.right - work.left, work.bottom - work.top});
        },
        10000))
        << "not laid out: " << Describe(WindowRectOf(m_game)) << ", browser "
        << Describe(ChildRect(m_game, 170));
  }

  // A `loads-when` page of the scenario waits for this file.
  std::string GatePath() const { return m_dir + "\\go-ahead.txt"; }
  void OpenGate() { ASSERT_TRUE(WriteWholeFile(GatePath(), std::vector<uint8_t>{'g', 'o'})); }

  // The game page, held at its gate, asks for a restart once let go; the
  // new instance reads the scenario anew and must find none. So: wait until
  // this instance holds the page (it has read its scenario), empty the
  // scenario, then let the page go.
  void ReleasePageForTheNextInstanceOnly() {
    ASSERT_TRUE(LogHas(std::string("held top ") + kGameUrl, 10000)) << ReadText(m_log);
    ASSERT_TRUE(WriteWholeFile(m_dir + "\\scenario.txt", std::vector<uint8_t>{'#', '\n'}));
    OpenGate();
  }

  void TearDown() override {
    for (DWORD pid : ProcessesRunning(m_exe, m_process.Pid())) KillProcess(pid);
  }

  bool LogHas(const std::string& text, DWORD timeoutMs = kTimeoutMs) {
    return WaitUntil([&] { return ReadText(m_log).find(text) != std::string::npos; }, timeoutMs);
  }

  // Types `strokes` with the game window in front, then waits until
  // `tookEffect` says they arrived. Wine without a window manager can take
  // the foreground away late from a window that hid and showed itself (the
  // full-screen switches do), when the launcher handles the X focus change
  // of it: the window is brought to front again until it stays there past a
  // round trip through the launcher's message queue, which handles what the
  // X server sent it before. A key is never typed twice: a second one could
  // undo the first.
  bool TypeThenWait(const std::vector<KeyStroke>& strokes, const std::function<bool()>& tookEffect) {
    const bool inFront = WaitUntil(
        [&] {
          DWORD_PTR ignored = 0;
          return MakeForeground(m_game, kTimeoutMs) &&
                 SendMessageTimeoutW(m_game, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &ignored) &&
                 GetForegroundWindow() == m_game;
        },
        kTimeoutMs);
    return inFront && SendKeyStrokes(strokes) && WaitUntil(tookEffect, kTimeoutMs);
  }
  // Puts a key's press and release in the launcher's queue, addressed to the
  // window with its keyboard focus, as the system would deliver them; then
  // waits until `tookEffect`. For the full-screen switches: the launcher
  // hides and shows its window for each, and Wine without a window manager
  // may then take the foreground away from it late enough that a key typed
  // after the window was brought to front reaches nobody (2 in 40 runs
  // under full CPU load). The typed road of function keys is the other
  // tests'.
  bool PostKeyThenWait(WORD key, const std::function<bool()>& tookEffect) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(m_game, nullptr), &gui)) return false;
    const HWND target = gui.hwndFocus ? gui.hwndFocus : m_game;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    return PostMessageW(target, WM_KEYDOWN, key, 1 | scan) &&
           PostMessageW(target, WM_KEYUP, key, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31)) &&
           WaitUntil(tookEffect, kTimeoutMs);
  }
  bool PressThenWait(WORD key, const std::function<bool()>& tookEffect, std::vector<WORD> modifiers = {}) {
    return TypeThenWait({KeyStroke{key, std::move(modifiers)}}, tookEffect);
  }
  bool MessageBoxShows() const {
    MessageBoxInfo box;
    return m_process.WaitForMessageBox(0, &box);
  }

  // The sample's title box, (37, 7), 400 x 16 in the window's own
  // coordinates, on the screen.
  RECT TitleOnScreen() const {
    const RECT window = WindowRectOf(m_game);
    return RECT{window.left + 37, window.top + 7, window.left + 37 + 400, window.top + 7 + 16};
  }

  // The title box's pixels once the title is drawn there: the title colour
  // shows, and a second look sees the same.
  void ReadDrawnTitle(const RECT& title, std::vector<uint32_t>* pixels) {
    std::vector<uint32_t> again;
    ASSERT_TRUE(WaitUntil(
        [&] {
          return ReadScreen(title, *pixels) && TitleColouredPixels(*pixels) > 0 && ReadScreen(title, again) &&
                 again == *pixels;
        },
        10000))
        << TitleColouredPixels(*pixels) << " pixels of the title colour";
  }

  void Restore() {
    SendMessageW(m_game, WM_COMMAND, MAKEWPARAM(190, BN_CLICKED), 0);
    ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(m_game).right - WindowRectOf(m_game).left == 1000; },
                          kTimeoutMs));
  }

  std::string m_dir, m_exe, m_log;
  DrivenProcess m_process;
  HWND m_game = nullptr;
};

TEST_F(GameWindowTest, CoversTheWorkAreaWithBrowserAndButtonsInPlace) {
  Launch("page http://game.test/play\n");
  const RECT work = WorkArea();
  EXPECT_TRUE(SameRect(WindowRectOf(m_game), work)) << Describe(WindowRectOf(m_game));
  const LONG w = work.right - work.left, h = work.bottom - work.top;
  EXPECT_TRUE(SameRect(ChildRect(m_game, 170), RECT{0, kTitleBand, w, h}))
      << Describe(ChildRect(m_game, 170));
  // Sample buttons: x counts from the right edge when maximized.
  struct {
    int id;
    int x, width;
    bool visible;
  } const buttons[] = {{185, -28, 28, true},  {186, -56, 28, false}, {190, -56, 28, true},
                       {187, -84, 28, true},  {188, -112, 28, true}, {191, -140, 28, true},
                       {192, -202, 56, true}, {181, -262, 56, true}};
  for (const auto& b : buttons) {
    HWND button = GetDlgItem(m_game, b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_TRUE(SameRect(ChildRect(m_game, b.id), RECT{w + b.x, 2, w + b.x + b.width, 24}))
        << b.id << " " << Describe(ChildRect(m_game, b.id));
    EXPECT_EQ(IsWindowVisible(button) != FALSE, b.visible) << b.id;
  }
  EXPECT_TRUE(SameRect(ChildRect(m_game, 300), RECT{9, 4, 9 + 20, 4 + 20}))
      << Describe(ChildRect(m_game, 300));
}

// Screen pixels of each frame piece match the sprite sheet's.
TEST_F(GameWindowTest, RestoreCentresTheNormalWindowAndDrawsTheEightPieces) {
  Launch("page http://game.test/play\n");
  Restore();
  const RECT work = WorkArea();
  const LONG aw = work.right - work.left, ah = work.bottom - work.top;
  const LONG x = std::max<LONG>(0, (aw - 1000) / 2), y = std::max<LONG>(0, (ah - 630) / 2);
  const RECT expected{work.left + x, work.top + y, work.left + x + 1000, work.top + y + 630};
  ASSERT_TRUE(SameRect(WindowRectOf(m_game), expected)) << Describe(WindowRectOf(m_game));
  EXPECT_TRUE(SameRect(ChildRect(m_game, 170), RECT{3, 27, 997, 627})) << Describe(ChildRect(m_game, 170));

  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  {
    Gdiplus::Bitmap sheet(Widen(std::string(SAMPLE_SKIN_DIR) + "/style.png").c_str());
    ASSERT_EQ(sheet.GetLastStatus(), Gdiplus::Ok);
    // piece: a point of the window (client coordinates) and the sheet
    // point that the stretched piece puts there.
    struct {
      int piece, wx, wy, sx, sy;
    } const samples[] = {{1, 3, 13, 3, 13},     {2, 500, 1, 17, 1},   {3, 996, 25, 30, 25},
                         {4, 1, 300, 1, 38},    {5, 998, 300, 6, 38}, {6, 2, 627, 12, 31},
                         {7, 500, 628, 25, 30}, {8, 997, 627, 37, 31}};
    // The window is repainted after the restore at its own pace: wait until
    // every sample shows its piece, and report what the screen held if not.
    std::string differences;
    const bool drawn = WaitUntil(
        [&] {
          differences.clear();
          for (const auto& s : samples) {
            RECT one{expected.left + s.wx, expected.top + s.wy, expected.left + s.wx + 1,
                     expected.top + s.wy + 1};
            std::vector<uint32_t> pixels;
            Gdiplus::Color c;
            sheet.GetPixel(s.sx, s.sy, &c);
            const uint32_t want = c.GetValue() & 0xFFFFFF;
            if (!ReadScreen(one, pixels)) {
              differences += " piece " + std::to_string(s.piece) + ": screen unreadable";
            } else if ((pixels[0] & 0xFFFFFF) != want) {
              char line[80];
              snprintf(line, sizeof line, " piece %d: seen %06x, sheet %06x", s.piece,
                       static_cast<unsigned>(pixels[0] & 0xFFFFFF), static_cast<unsigned>(want));
              differences += line;
            }
          }
          return differences.empty();
        },
        10000);
    EXPECT_TRUE(drawn) << "frame pieces on screen differ from the sheet:" << differences;
  }
  Gdiplus::GdiplusShutdown(token);
}

TEST_F(GameWindowTest, HitTestAnswersAtTheSamplePoints) {
  Launch("page http://game.test/play\n");
  // Maximized: everything is client area.
  EXPECT_EQ(SendMessageW(m_game, WM_NCHITTEST, 0, MAKELPARAM(1, 1)), HTCLIENT);
  Restore();
  MoveWindow(m_game, 100, 100, 1000, 630, TRUE);
  ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(m_game).left == 100; }, kTimeoutMs));
  struct {
    int x, y;
    LRESULT code;
  } const cases[] = {{106, 127, HTTOPLEFT},      {107, 127, HTCLIENT}, {102, 400, HTLEFT},
                     {103, 400, HTLEFT},         {104, 400, HTCLIENT}, {600, 727, HTBOTTOM},
                     {1096, 725, HTBOTTOMRIGHT}, {600, 100, HTCLIENT}};
  for (const auto& c : cases)
    EXPECT_EQ(SendMessageW(m_game, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.code) << c.x << "," << c.y;
}

TEST_F(GameWindowTest, DraggingTheTitleBandMovesTheWindow) {
  Launch("page http://game.test/play\n");
  Restore();
  const RECT before = WindowRectOf(m_game);
  ASSERT_TRUE(MakeForeground(m_game, kTimeoutMs));
  ASSERT_TRUE(
      DragFromTo(POINT{before.left + 300, before.top + 15}, POINT{before.left + 260, before.top + 55}));
  ASSERT_TRUE(WaitUntil([&] { return WindowRectOf(m_game).top - before.top == 40; }, kTimeoutMs))
      << Describe(WindowRectOf(m_game));
  const RECT after = WindowRectOf(m_game);
  EXPECT_EQ(after.left - before.left, -40);
  EXPECT_EQ(after.top - before.top, 40);
  EXPECT_EQ(after.right - after.left, 1000);
}

TEST_F(GameWindowTest, FullScreenAndBackToTheSameState) {
  Launch("page http://game.test/play\n");
  const RECT work = WorkArea();
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  for (bool normal : {false, true}) {
    if (normal) Restore();
    const RECT before = WindowRectOf(m_game);
    // The skin's children go away; the browser alone covers the screen.
    ASSERT_TRUE(PostKeyThenWait(VK_F11, [&] { return !IsWindowVisible(GetDlgItem(m_game, 185)); }));
    ASSERT_TRUE(WaitUntil(
        [&] {
          return SameRect(WindowRectOf(m_game), RECT{0, 0, sw, sh});
        },
        kTimeoutMs))
        << Describe(WindowRectOf(m_game));
    EXPECT_TRUE(WaitUntil(
        [&] {
          return SameRect(ChildRect(m_game, 170), RECT{0, 0, sw, sh});
        },
        kTimeoutMs))
        << Describe(ChildRect(m_game, 170));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(GetDlgItem(m_game, 300)); }, kTimeoutMs));
    ASSERT_TRUE(PostKeyThenWait(VK_F11, [&] { return IsWindowVisible(GetDlgItem(m_game, 185)) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return SameRect(WindowRectOf(m_game), before); }, kTimeoutMs))
        << Describe(WindowRectOf(m_game));
    EXPECT_TRUE(WaitUntil([&] { return ChildRect(m_game, 170).top == kTitleBand; }, kTimeoutMs));
    // The state's own button: restore shown when maximized, maximize when
    // normal; both seen at the same moment, so a passing state in between
    // cannot pass for the end state.
    bool restoreShown = false, maximizeShown = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
          restoreShown = IsWindowVisible(GetDlgItem(m_game, 190)) != FALSE;
          maximizeShown = IsWindowVisible(GetDlgItem(m_game, 186)) != FALSE;
          return restoreShown == !normal && maximizeShown == normal;
        },
        kTimeoutMs))
        << "restore button shown " << restoreShown << ", maximize button shown " << maximizeShown;
    EXPECT_EQ(SameRect(before, work), !normal);
  }
}

// A file dropped on the game: the control is not a drop target, so the game
// page stays.
TEST_F(GameWindowTest, AFileDroppedOnThePageDoesNotReplaceIt) {
  const std::string dropped = "file:///C:/users/player/dropped.html";
  Launch(std::string("page ") + kGameUrl + "\ndrop-file " + dropped + "\n");
  ASSERT_TRUE(LogHas("drop-refused top " + dropped)) << ReadText(m_log);
  EXPECT_EQ(ReadText(m_log).find("navigate top " + dropped), std::string::npos) << ReadText(m_log);
  EXPECT_FALSE(m_process.HasExited());
}

// window.print() from an ad's frame, again and again, and from the page: the
// host takes each request, so no print dialog opens.
TEST_F(GameWindowTest, PrintFromThePageOrAFrameOpensNoDialog) {
  Launch(std::string("page ") + kGameUrl +
         "\nframe ad http://ad.test/banner\nprint\n"
         "page http://ad.test/banner\nprint\nprint\n");
  // The page's own actions come after its frames have loaded.
  ASSERT_TRUE(LogHas(std::string("print top ") + kGameUrl + " host")) << ReadText(m_log);
  const std::string log = ReadText(m_log);
  EXPECT_EQ(CountOf(log, "print ad http://ad.test/banner host"), 2u) << log;
  EXPECT_EQ(log.find("print-dialog"), std::string::npos) << log;
}

TEST_F(GameWindowTest, UnboundFunctionKeysNeverReachThePage) {
  Launch("page http://game.test/play\n");
  // Focus into the page first, as a player would.
  const RECT page = WindowRectOf(GetDlgItem(m_game, 170));
  ASSERT_TRUE(ClickAt(POINT{(page.left + page.right) / 2, (page.top + page.bottom) / 2}));
  // F3, then A in the same input queue: once A has reached the page, F3 has
  // been handled.
  ASSERT_TRUE(TypeThenWait({KeyStroke{VK_F3, {}}, KeyStroke{'A', {}}},
                           [&] { return ReadText(m_log).find("keydown 0x00000041") != std::string::npos; }));
  // Neither the control's accelerators nor its window saw F3.
  EXPECT_EQ(ReadText(m_log).find("0x00000072"), std::string::npos) << ReadText(m_log);
}

TEST_F(GameWindowTest, BossKeyHidesAndTrayClickShows) {
  Launch("page http://game.test/play\n");
  ASSERT_TRUE(PressThenWait(VK_F9, [&] { return !IsWindowVisible(m_game); }));
  // The icon's callback, as the notification area sends it for a click.
  SendMessageW(m_game, 0x7E9, 128, WM_LBUTTONUP);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(m_game) != FALSE; }, kTimeoutMs));
}

TEST_F(GameWindowTest, ClosePathsAskAndOkEndsWithZero) {
  Launch("page http://game.test/play\n");
  // Esc asks nothing. The boss key right behind it in the same input queue
  // shows when Esc has been handled: the window hides. Had Esc asked, the
  // question would hold the input and the window would stay.
  const bool hidden = TypeThenWait({KeyStroke{VK_ESCAPE, {}}, KeyStroke{VK_F9, {}}},
                                   [&] { return !IsWindowVisible(m_game) || MessageBoxShows(); }) &&
                      !IsWindowVisible(m_game);
  MessageBoxInfo box;
  EXPECT_FALSE(m_process.WaitForMessageBox(0, &box)) << "Esc asked " << box.text;
  ASSERT_TRUE(hidden) << "the boss key after Esc was not handled";
  SendMessageW(m_game, 0x7E9, 128, WM_LBUTTONUP);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(m_game) != FALSE; }, kTimeoutMs));
  // The close button and Alt+F4 both ask; Cancel keeps the window.
  PostMessageW(m_game, WM_COMMAND, MAKEWPARAM(185, BN_CLICKED), 0);
  ASSERT_TRUE(m_process.WaitForMessageBox(kTimeoutMs, &box));
  EXPECT_EQ(box.text, u8"确定要退出游戏吗？");
  EXPECT_EQ(box.caption, u8"星陨传说");
  AnswerMessageBox(box.hwnd, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kTimeoutMs));
  // Still running; the question Alt+F4 asks next shows it went on after
  // the Cancel.
  EXPECT_FALSE(m_process.HasExited());
  ASSERT_TRUE(PressThenWait(VK_F4, [&] { return MessageBoxShows(); }, {VK_MENU}));
  ASSERT_TRUE(m_process.WaitForMessageBox(kTimeoutMs, &box));
  AnswerMessageBox(box.hwnd, IDOK);
  DWORD code = 99;
  ASSERT_TRUE(m_process.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

TEST_F(GameWindowTest, RestartStartsASecondProcess) {
  Launch("page http://game.test/play\n");
  ASSERT_TRUE(PressThenWait(VK_F5, [&] { return MessageBoxShows(); }));
  MessageBoxInfo box;
  ASSERT_TRUE(m_process.WaitForMessageBox(kTimeoutMs, &box));
  AnswerMessageBox(box.hwnd, IDOK);
  DWORD code = 99;
  ASSERT_TRUE(m_process.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessesRunning(m_exe, m_process.Pid()).empty(); }, 15000));
}

TEST_F(GameWindowTest, ScriptIdentityReportCarriesMacAndLookedUpAddress) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve("/ip", HttpReply(200, "<html>\r\nYour address: [203.0.113.7] seen\r\n</html>\r\n"));
  Launch("page http://game.test/play\nfunction ClientCallJs\nexternal JsCallClient \"7\"\n",
         {{"ipLookupUrl", server.Url("/ip")}});
  // The expected hardware address comes from outside Windows' view: the
  // first adapter's interface name, and that interface's address as the
  // Linux kernel writes it (aa:bb:..., lower case), reached through Wine's
  // drive Z:. Colons become dashes; nothing else is formatted here.
  ULONG size = 0;
  std::vector<uint8_t> buffer;
  ASSERT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  buffer.assign(size, 0);
  auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  ASSERT_EQ(GetAdaptersInfo(info, &size), static_cast<ULONG>(NO_ERROR));
  std::string kernelText = ReadText(std::string("Z:\\sys\\class\\net\\") + info->Description + "\\address");
  ASSERT_EQ(kernelText.size(), 18u) << "no address for adapter \"" << info->Description
                                    << "\": " << kernelText;
  ASSERT_EQ(kernelText.back(), '\n');
  kernelText.pop_back();
  std::replace(kernelText.begin(), kernelText.end(), ':', '-');
  EXPECT_TRUE(LogHas(std::string("ClientCallJs(\"5\", \"") + kernelText + ",203.0.113.7,sample\")", 10000))
      << ReadText(m_log);
}

// The page boundary: an advertising frame from another host asks for the
// identity and a restart; the game page itself asks for the identity. Only
// the game page is answered: one lookup, one reply, the window stays.
TEST_F(GameWindowTest, OnlyTheGamePagesOwnCallsAreHonoured) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve("/ip", HttpReply(200, "[203.0.113.7]\r\n"));
  Launch(
      "page http://game.test/play\nframe ad http://ads.test/banner\nfunction ClientCallJs\n"
      "external JsCallClient \"7\"\n"
      "page http://ads.test/banner\nfunction ClientCallJs\n"
      "external JsCallClient \"7\"\nexternal JsCallClient \"2\"\nexternal JsCallClient \"1\"\n",
      {{"ipLookupUrl", server.Url("/ip")}});
  // The frame's calls ran (and returned) before the page's own.
  ASSERT_TRUE(LogHas("external-done ad http://ads.test/banner JsCallClient hr=0x00000000", 10000))
      << ReadText(m_log);
  ASSERT_TRUE(LogHas(",203.0.113.7,sample\")", 10000)) << ReadText(m_log);
  const std::string log = ReadText(m_log);
  EXPECT_EQ(log.find("script ad "), std::string::npos) << log;
  EXPECT_EQ(CountOf(log, "ClientCallJs(\"5\""), 1u) << log;
  EXPECT_EQ(server.Requests().size(), 1u);
  // Neither "2" nor "1" of the frame ended the window or started another.
  EXPECT_TRUE(IsWindowVisible(m_game));
  DWORD code = 0;
  EXPECT_FALSE(m_process.WaitForExit(0, &code));
  EXPECT_TRUE(ProcessesRunning(m_exe, m_process.Pid()).empty());
}

// A script keeps window.external of a frame's about:blank document, and the
// frame then moves on to a page of the game's host: the kept object still
// belongs to the about:blank document, so none of its calls (identity,
// restart, close, link) does anything. The new document's own object is
// answered: one lookup, one reply, the window stays.
TEST_F(GameWindowTest, AnExternalKeptFromAReplacedDocumentDoesNothing) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve("/ip", HttpReply(200, "[203.0.113.7]\r\n"));
  Launch(
      "page http://game.test/play\nframe ad http://ads.test/banner\nfunction ClientCallJs\n"
      "page http://ads.test/banner\nframe blank about:blank#ad\n"
      "page about:blank#ad\nkeep-external\nnavigate http://game.test/not-here\n"
      "page http://game.test/not-here\n"
      "kept-external JsCallClient \"7\"\nkept-external JsCallClient \"4\" \"http://ads.test/pay\" \"\"\n"
      "kept-external JsCallClient \"2\"\nkept-external JsCallClient \"1\"\n"
      "external JsCallClient \"7\"\n",
      {{"ipLookupUrl", server.Url("/ip")}});
  ASSERT_TRUE(LogHas("kept blank about:blank#ad\n", 10000)) << ReadText(m_log);
  ASSERT_TRUE(LogHas(",203.0.113.7,sample\")", 10000)) << ReadText(m_log);
  const std::string log = ReadText(m_log);
  EXPECT_EQ(CountOf(log, "external-done blank http://game.test/not-here JsCallClient hr=0x00000000"), 5u)
      << log;
  EXPECT_EQ(CountOf(log, "ClientCallJs(\"5\""), 1u) << log;
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(IsWindowVisible(m_game));
  DWORD code = 0;
  EXPECT_FALSE(m_process.WaitForExit(0, &code));
  EXPECT_TRUE(ProcessesRunning(m_exe, m_process.Pid()).empty());
}

// A page the player reaches by a link (another host) asks for the identity
// and to close the client: nothing happens. Back on the game's host, the
// page asks again and gets exactly one reply, so the first request never
// joined the lookup.
TEST_F(GameWindowTest, PagesALinkLeadsToGetNoBridge) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve("/ip", HttpReply(200, "[203.0.113.7]\r\n"));
  Launch(
      "page http://game.test/play\nnavigate http://elsewhere.test/\n"
      "page http://elsewhere.test/\nfunction ClientCallJs\n"
      "external JsCallClient \"7\"\nexternal JsCallClient \"1\"\nnavigate http://game.test/again\n"
      "page http://game.test/again\nfunction ClientCallJs\nexternal JsCallClient \"7\"\n",
      {{"ipLookupUrl", server.Url("/ip")}});
  ASSERT_TRUE(LogHas(",203.0.113.7,sample\")", 10000)) << ReadText(m_log);
  const std::string log = ReadText(m_log);
  EXPECT_EQ(CountOf(log, "external-done top http://elsewhere.test/ JsCallClient hr=0x00000000"), 2u) << log;
  EXPECT_EQ(CountOf(log, "ClientCallJs(\"5\""), 1u) << log;
  EXPECT_NE(log.find("script top http://game.test/again ClientCallJs"), std::string::npos) << log;
  EXPECT_EQ(server.Requests().size(), 1u);
  DWORD code = 0;
  EXPECT_FALSE(m_process.WaitForExit(0, &code));
}

// A page that asks for a restart in a loop gets one new instance: the first
// call ends the window, the rest are ignored, and the instance starts once
// the window has closed.
TEST_F(GameWindowTest, RestartCalledInALoopStartsOneInstance) {
  Launch(std::string("page http://game.test/play\nloads-when ") + kGate +
         "\nexternal JsCallClient \"2\"\nexternal JsCallClient \"2\"\nexternal JsCallClient \"2\"\n"
         "external JsCallClient \"2\"\nexternal JsCallClient \"2\"\n");
  ReleasePageForTheNextInstanceOnly();
  DWORD code = 99;
  ASSERT_TRUE(m_process.WaitForExit(15000, &code)) << "still running";
  EXPECT_EQ(code, 0u);
  std::vector<DWORD> others;
  ASSERT_TRUE(WaitUntil([&] { return !(others = ProcessesRunning(m_exe, m_process.Pid())).empty(); }, 15000));
  // Once the new instance shows its window, every start there was to be has
  // happened: the old process is gone.
  ASSERT_NE(FindGameWindow(others.front(), 15000), nullptr);
  EXPECT_EQ(ProcessesRunning(m_exe, m_process.Pid()).size(), 1u);
}

// A lookup server that takes the connection and never answers: the window
// goes on painting and serving its page meanwhile (the title command after
// the identity request is drawn at once), and the reply with the fallback
// address follows when the lookup's timeout has run out.
TEST_F(GameWindowTest, IdentityLookupNeverFreezesTheWindow) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(silent, INVALID_SOCKET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Listening but never accepting: connections complete in the backlog and
  // wait for an answer that never comes.
  ASSERT_EQ(listen(silent, 4), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ip";

  Launch(std::string("page http://game.test/play\nnavigate http://game.test/zone\n"
                     "page http://game.test/zone\nloads-when ") +
             kGate +
             "\nfunction ClientCallJs\n"
             "external JsCallClient \"7\"\nexternal JsCallClient \"6\" \"Zone 9\" \"\"\n",
         {{"ipLookupUrl", url}});
  const RECT title = TitleOnScreen();
  std::vector<uint32_t> before, after;
  ASSERT_NO_FATAL_FAILURE(ReadDrawnTitle(title, &before));
  ASSERT_TRUE(LogHas("held top http://game.test/zone")) << ReadText(m_log);
  OpenGate();
  ASSERT_TRUE(LogHas("external-done top http://game.test/zone JsCallClient", 10000)) << ReadText(m_log);
  const DWORD asked = GetTickCount();
  ASSERT_TRUE(WaitUntil([&] { return ReadScreen(title, after) && after != before; }, kTimeoutMs))
      << "the title was not redrawn while the lookup waited";
  EXPECT_EQ(ReadText(m_log).find("ClientCallJs(\"5\""), std::string::npos)
      << "replied before the lookup ended";
  ASSERT_TRUE(LogHas(",127.0.0.1,sample\")", 30000)) << ReadText(m_log);
  EXPECT_GE(GetTickCount() - asked, 3000u) << "the reply came before any timeout could have run out";
  closesocket(silent);
  WSACleanup();
}

TEST_F(GameWindowTest, ScriptCommandOneEndsWithoutAQuestion) {
  Launch("page http://game.test/play\nexternal JsCallClient \"1\"\n", {}, false);
  DWORD code = 99;
  ASSERT_TRUE(m_process.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

// No GDI or USER objects pile up over a long run of play: title changes from
// the page, resizes and settings-menu openings. The counts are the system's
// (GetGuiResources) where it gives them; Wine's answer 0, and then the GDI
// count comes from the process's GDI handle table and the USER count from
// its windows (menus are not counted there).
TEST_F(GameWindowTest, GuiObjectCountsStayFlat) {
  constexpr int kWarmTitles = 10, kTitles = 2000, kResizes = 2000, kMenus = 200;
  std::string scenario = "page http://game.test/play\nfunction ClientCallJs\n";
  for (int i = 0; i < kWarmTitles; ++i) {
    scenario += "external JsCallClient \"6\" \"Warm " + std::to_string(i) + "\" \"\"\n";
  }
  // The long run's page is held until the first counts are taken.
  scenario += std::string("navigate http://game.test/long\npage http://game.test/long\nloads-when ") + kGate +
              "\nfunction ClientCallJs\n";
  for (int i = 0; i < kTitles; ++i) {
    scenario += "external JsCallClient \"6\" \"Zone " + std::to_string(i) + "\" \"\"\n";
  }
  Launch(scenario);
  Restore();
  const auto callsDone = [&](const std::string& page) {
    const std::string text = ReadText(m_log);
    const std::string line = "external-done top " + page + " JsCallClient";
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  const auto resize = [&](int n) {
    for (int i = 0; i < n; ++i) {
      MoveWindow(m_game, 50 + i % 7, 50, 1000 + i % 13, 640, TRUE);
      UpdateWindow(m_game);
    }
  };
  const auto menuOpen = [&] {
    for (HWND hwnd : m_process.TopLevelWindows()) {
      if (ClassNameOf(hwnd) == "#32768" && IsWindowVisible(hwnd)) return true;
    }
    return false;
  };
  const auto openMenus = [&](int n) {
    for (int i = 0; i < n; ++i) {
      PostMessageW(m_game, WM_COMMAND, MAKEWPARAM(191, BN_CLICKED), 0);
      if (!WaitUntil(menuOpen, kTimeoutMs)) return false;
      // Ends the menu's loop, as the system does when another window takes
      // the input.
      SendMessageW(m_game, WM_CANCELMODE, 0, 0);
      if (!WaitUntil([&] { return !menuOpen(); }, kTimeoutMs)) return false;
    }
    return true;
  };

  // The instrument first: the counts of this very process see 50 new
  // brushes come and go.
  GuiCounts mine, mineWithBrushes;
  ASSERT_TRUE(GuiObjectCountsOrTableCounts(GetCurrentProcessId(), &mine));
  std::vector<HBRUSH> brushes;
  for (int i = 0; i < 50; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
  ASSERT_TRUE(GuiObjectCountsOrTableCounts(GetCurrentProcessId(), &mineWithBrushes));
  for (HBRUSH brush : brushes) DeleteObject(brush);
  EXPECT_EQ(mineWithBrushes.gdi, mine.gdi + 50);

  resize(20);
  ASSERT_TRUE(openMenus(5)) << "the settings menu did not open and close";
  ASSERT_TRUE(WaitUntil([&] { return callsDone("http://game.test/play") == kWarmTitles; }, 10000));
  GuiCounts before;
  ASSERT_TRUE(GuiObjectCountsOrTableCounts(m_process.Pid(), &before));
  ASSERT_EQ(callsDone("http://game.test/long"), 0) << "the long run began before the first counts";
  OpenGate();

  ASSERT_TRUE(WaitUntil([&] { return callsDone("http://game.test/long") == kTitles; }, 90000));
  resize(kResizes);
  ASSERT_TRUE(openMenus(kMenus));
  GuiCounts after;
  ASSERT_TRUE(GuiObjectCountsOrTableCounts(m_process.Pid(), &after));
  EXPECT_EQ(after.fromSystem, before.fromSystem);
  EXPECT_GT(before.gdi, 0u);
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
  std::printf("GDI objects %lu -> %lu, %s %lu -> %lu\n", static_cast<unsigned long>(before.gdi),
              static_cast<unsigned long>(after.gdi), before.fromSystem ? "USER objects" : "windows",
              static_cast<unsigned long>(before.user), static_cast<unsigned long>(after.user));
}

struct LinkCase {
  const char* name;
  const char* pageText;  // what the page hands command 4, as scenario text
  const char* opened;    // what a press of the type-12 button then opens
};

class ScriptLinkTest : public GameWindowTest, public ::testing::WithParamInterface<LinkCase> {};

// The page may replace the type-12 button's link with a web address only;
// a local program stays unopened and the configured link stays in place.
TEST_P(ScriptLinkTest, PressOpensOnlyAWebLink) {
  const LinkCase& c = GetParam();
  const std::string links = ScratchDir("script_link_recorder_" + std::string(c.name)) + "\\opened.txt";
  RecordedLinks recorder(links, L"http");
  ASSERT_TRUE(recorder.ok());
  Launch(std::string("page http://game.test/play\nfunction ClientCallJs\nexternal JsCallClient \"4\" \"") +
         c.pageText + "\" \"\"\n");
  ASSERT_TRUE(LogHas("external-done top http://game.test/play JsCallClient", kTimeoutMs)) << ReadText(m_log);

  HWND button = GetDlgItem(m_game, 192);
  ASSERT_NE(button, nullptr);
  RECT r = WindowRectOf(button);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_TRUE(MakeForeground(m_game, kTimeoutMs));
  ASSERT_TRUE(WaitUntil([&] { return WindowFromPoint(centre) == button; }, kTimeoutMs));
  ASSERT_TRUE(ClickAt(centre));
  ASSERT_TRUE(WaitUntil([&] { return !ReadText(links).empty(); }, 10000)) << "nothing was opened";
  EXPECT_EQ(ReadText(links), std::string(c.opened) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Links, ScriptLinkTest,
                         ::testing::Values(LinkCase{"web_address", "http://news.game.test/event?id=4",
                                                    "http://news.game.test/event?id=4"},
                                           // The configured link, with its ';' read as '&'.
                                           LinkCase{"local_program", "C:\\\\Windows\\\\notepad.exe",
                                                    "http://127.0.0.1:8765/index.html?from=client&tab=pay"}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           return std::string(info.param.name);
                         });

// Command 6 draws its payload as the window's title; the window text (what
// the taskbar shows) stays as configured.
TEST_F(GameWindowTest, ScriptTitleCommandRedrawsTheTitle) {
  Launch(std::string("page http://game.test/play\nnavigate http://game.test/zone\n"
                     "page http://game.test/zone\nloads-when ") +
         kGate + "\nfunction ClientCallJs\nexternal JsCallClient \"6\" \"Zone 9\" \"\"\n");
  const RECT title = TitleOnScreen();
  std::vector<uint32_t> before, after;
  ASSERT_NO_FATAL_FAILURE(ReadDrawnTitle(title, &before));
  ASSERT_EQ(ReadText(m_log).find("JsCallClient(\"6\""), std::string::npos) << "the title changed too early";
  ASSERT_TRUE(LogHas("held top http://game.test/zone")) << ReadText(m_log);
  OpenGate();
  ASSERT_TRUE(LogHas("external-done top http://game.test/zone JsCallClient", 10000)) << ReadText(m_log);
  ASSERT_TRUE(
      WaitUntil([&] { return ReadScreen(title, after) && after != before && TitleColouredPixels(after) > 0; },
                kTimeoutMs))
      << "the drawn title did not change";
  EXPECT_EQ(WindowTextUtf8(m_game), u8"星陨传说");
}

// Command 2 starts a new instance and ends this one, without a question. The
// new instance reads the scenario anew: by then it no longer asks again.
TEST_F(GameWindowTest, ScriptRestartCommandStartsANewProcessAndEnds) {
  Launch(std::string("page http://game.test/play\nloads-when ") + kGate + "\nexternal JsCallClient \"2\"\n");
  ReleasePageForTheNextInstanceOnly();
  DWORD code = 99;
  ASSERT_TRUE(m_process.WaitForExit(15000, &code)) << "still running";
  EXPECT_EQ(code, 0u);
  DWORD newPid = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<DWORD> others = ProcessesRunning(m_exe, m_process.Pid());
        newPid = others.empty() ? 0 : others.front();
        return newPid != 0;
      },
      15000));
  EXPECT_NE(FindGameWindow(newPid, 15000), nullptr);
}

struct CacheCase {
  const char* name;
  int answer;
  bool entryRemains;
};

class ClearCacheTest : public GameWindowTest, public ::testing::WithParamInterface<CacheCase> {};

// The settings menu's cache item asks clearFlashMsg under clearFlashTitle;
// only OK empties the system's URL cache.
TEST_P(ClearCacheTest, AsksAndOnlyOkEmptiesTheCache) {
  const CacheCase& c = GetParam();
  const std::string url = std::string("http://game.test/cached-") + c.name + ".js";
  char file[MAX_PATH] = "";
  ASSERT_TRUE(CreateUrlCacheEntryA(url.c_str(), 0, "js", file, 0)) << GetLastError();
  ASSERT_TRUE(WriteWholeFile(file, std::vector<uint8_t>{'v', 'a', 'r', ';'}));
  FILETIME none{};
  ASSERT_TRUE(
      CommitUrlCacheEntryA(url.c_str(), file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
      << GetLastError();
  const auto cached = [&url] {
    DWORD size = 0;
    return GetUrlCacheEntryInfoA(url.c_str(), nullptr, &size) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  };
  ASSERT_TRUE(cached());

  Launch("page http://game.test/play\n");
  PostMessageW(m_game, WM_COMMAND, MAKEWPARAM(2036, 0), 0);
  MessageBoxInfo box;
  ASSERT_TRUE(m_process.WaitForMessageBox(5000, &box));
  EXPECT_EQ(box.caption, u8"清理缓存");
  EXPECT_EQ(box.text, u8"清理浏览器缓存后需要重新下载游戏资源，确定要清理吗？");
  AnswerMessageBox(box.hwnd, c.answer);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kTimeoutMs));
  if (c.entryRemains) {
    // The cache is emptied, if at all, on the window's thread before the
    // question's answer returns; the same question asked again shows the
    // first answer is handled.
    PostMessageW(m_game, WM_COMMAND, MAKEWPARAM(2036, 0), 0);
    ASSERT_TRUE(m_process.WaitForMessageBox(5000, &box));
    EXPECT_TRUE(cached());
    AnswerMessageBox(box.hwnd, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kTimeoutMs));
    DeleteUrlCacheEntryA(url.c_str());
  } else {
    EXPECT_TRUE(WaitUntil([&] { return !cached(); }, kTimeoutMs));
  }
  EXPECT_FALSE(m_process.HasExited());
}

INSTANTIATE_TEST_SUITE_P(Answers, ClearCacheTest,
                         ::testing::Values(CacheCase{"ok", IDOK, false}, CacheCase{"cancel", IDCANCEL, true}),
                         [](const ::testing::TestParamInfo<CacheCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
