// What the game page's new windows, links to schemes that are no pages and
// script dialogs do in the launcher on the system's browser control (played
// by the stand-in control): web addresses of new windows and mailto: links
// reach the shell (url_recorder registered as its browser and mail program)
// after the player's click only, the game page stays where it is, and
// alert/confirm carry the game window's title.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "game_window_driver.h"
#include "gtest/gtest.h"
#include "process_driver.h"
#include "recorded_links.h"
#include "screen_input.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr int kBrowserId = 170;
constexpr char kSecret[] = "SID4711secret";

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class PopupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL))); }

  // The sample skin's launcher on firstUrl, its pages played by scenario;
  // returns once the page area is shown.
  void Launch(const std::string& firstUrl, const std::string& scenario) {
    m_dir =
        ScratchDir(std::string("popups_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_log = m_dir + "\\browser.log";
    m_opened = m_dir + "\\opened.txt";
    const std::string exe = m_dir + "\\game.exe";
    ArchiveFiles files{{"config/cg.txt", SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", firstUrl}})},
                       {"config/main1.png", SampleSkinFile("main1.png")},
                       {"config/style.png", SampleSkinFile("style.png")},
                       {"config/logo.png", SampleSkinFile("logo.png")}};
    ASSERT_TRUE(WriteLauncher(exe, MakeArchive(files)));
    // Before the start: the recorder finds its file through the launcher's
    // environment.
    m_mail = std::make_unique<RecordedLinks>(m_opened, L"mailto");
    m_web = std::make_unique<RecordedLinks>(m_opened, L"http");
    ASSERT_TRUE(m_mail->ok() && m_web->ok());
    const std::string scenarioPath = m_dir + "\\scenario.txt";
    WriteWholeFile(scenarioPath, std::vector<uint8_t>(scenario.begin(), scenario.end()));
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", Widen(scenarioPath).c_str());
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", Widen(m_log).c_str());
    ASSERT_TRUE(m_process.Start(exe, m_dir));
    m_game = FindGameWindow(m_process.Pid(), 15000);
    ASSERT_NE(m_game, nullptr) << "no game window";
    ASSERT_TRUE(
        WaitUntil([&] { return IsWindowVisible(GetDlgItem(m_game, kBrowserId)) != FALSE; }, kTimeoutMs));
  }

  bool LogHas(const std::string& line) {
    return WaitUntil([&] { return ReadText(m_log).find(line + "\n") != std::string::npos; }, kTimeoutMs);
  }

  // A click of the player in the middle of the page.
  void ClickPage() {
    const HWND browser = GetDlgItem(m_game, kBrowserId);
    const RECT r = WindowRectOf(browser);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_TRUE(MakeForeground(m_game, kTimeoutMs));
    ASSERT_TRUE(WaitUntil(
        [&] {
          const HWND under = WindowFromPoint(centre);
          return under == browser || IsChild(browser, under);
        },
        kTimeoutMs));
    ASSERT_TRUE(ClickAt(centre));
  }

  // The links the shell was asked to open, once there are `count` of them.
  std::vector<std::string> Opened(size_t count) {
    std::vector<std::string> lines;
    WaitUntil([&] { return (lines = SortedLines(ReadText(m_opened))).size() >= count; }, kTimeoutMs);
    return lines;
  }

  std::string m_dir, m_log, m_opened;
  std::unique_ptr<RecordedLinks> m_mail, m_web;
  DrivenProcess m_process;
  HWND m_game = nullptr;
};

TEST_F(PopupsTest, NewWindowsNeverOpenAndOnlyClickedWebAddressesReachTheBrowser) {
  ASSERT_NO_FATAL_FAILURE(Launch("http://game.test/play",
                                 "page http://game.test/play\n"
                                 "new-window http://game.test/unasked\n"
                                 "old-new-window http://game.test/unasked-old\n"
                                 "on-click new-window http://game.test/plain\n"
                                 "on-click new-window http://pay.test/pay?order=7\n"
                                 "on-click new-window mailto:nobody@example.com\n"
                                 "on-click old-new-window http://game.test/clicked-old\n"));
  ASSERT_TRUE(LogHas("new-window top http://game.test/unasked cancelled")) << ReadText(m_log);
  ASSERT_TRUE(LogHas("new-window top http://game.test/unasked-old cancelled")) << ReadText(m_log);
  EXPECT_EQ(ReadText(m_opened), "");

  ASSERT_NO_FATAL_FAILURE(ClickPage());
  for (const char* line : {"new-window top http://game.test/plain clicked cancelled",
                           "new-window top http://pay.test/pay?order=7 clicked cancelled",
                           "new-window top mailto:nobody@example.com clicked cancelled",
                           "new-window top http://game.test/clicked-old clicked cancelled"})
    EXPECT_TRUE(LogHas(line)) << ReadText(m_log);
  // NewWindow2 names no address: a control that sends only it opens nothing.
  EXPECT_EQ(Opened(2), (std::vector<std::string>{"http://game.test/plain", "http://pay.test/pay?order=7"}));
}

TEST_F(PopupsTest, MailtoAfterAClickReachesTheShellWithoutOneIsDroppedAndThePageStays) {
  ASSERT_NO_FATAL_FAILURE(Launch("http://game.test/play",
                                 "page http://game.test/play\n"
                                 "frame chat http://game.test/chat\n"
                                 "navigate mailto:unasked@example.com\n"
                                 "navigate file:///C:/windows/win.ini\n"
                                 "on-click navigate mailto:support@example.com?subject=pay\n"
                                 "on-click navigate res://ieframe.dll/dnserror.htm\n"
                                 "page http://game.test/chat\n"
                                 "navigate mailto:frame@example.com\n"
                                 "on-click navigate mailto:frame-clicked@example.com\n"));
  ASSERT_TRUE(LogHas("cancelled top mailto:unasked@example.com")) << ReadText(m_log);
  ASSERT_TRUE(LogHas("cancelled top file:///C:/windows/win.ini")) << ReadText(m_log);
  ASSERT_TRUE(LogHas("cancelled chat mailto:frame@example.com")) << ReadText(m_log);
  EXPECT_EQ(ReadText(m_opened), "");

  ASSERT_NO_FATAL_FAILURE(ClickPage());
  EXPECT_TRUE(LogHas("cancelled top mailto:support@example.com?subject=pay")) << ReadText(m_log);
  EXPECT_TRUE(LogHas("cancelled top res://ieframe.dll/dnserror.htm")) << ReadText(m_log);
  EXPECT_TRUE(LogHas("cancelled chat mailto:frame-clicked@example.com")) << ReadText(m_log);
  EXPECT_EQ(Opened(2), (std::vector<std::string>{"mailto:frame-clicked@example.com",
                                                 "mailto:support@example.com?subject=pay"}));
  // The game page and its frame stayed: nothing else was ever shown.
  const std::string log = ReadText(m_log);
  EXPECT_EQ(log.find("complete top mailto"), std::string::npos) << log;
  EXPECT_EQ(log.find("complete chat mailto"), std::string::npos) << log;
  EXPECT_EQ(log.find("complete top file:"), std::string::npos) << log;
}

TEST_F(PopupsTest, AlertAndConfirmCarryTheWindowsTitleAndAnswerThePage) {
  const std::string url = std::string("http://game.test/play?sid=") + kSecret;
  ASSERT_NO_FATAL_FAILURE(Launch(url, "page " + url +
                                          "\n"
                                          "alert \"hello\"\n"
                                          "confirm \"sure?\"\n"));
  const std::string title = WindowTextUtf8(m_game);
  ASSERT_FALSE(title.empty());
  struct Answer {
    const char* kind;
    int button;
  };
  for (const Answer& answer : {Answer{"alert", IDOK}, Answer{"confirm", IDCANCEL}}) {
    SCOPED_TRACE(answer.kind);
    ASSERT_TRUE(LogHas("dialog top " + url + " " + answer.kind)) << ReadText(m_log);
    MessageBoxInfo box;
    ASSERT_TRUE(m_process.WaitForMessageBox(kTimeoutMs, &box)) << ReadText(m_log);
    EXPECT_EQ(box.caption, title);
    EXPECT_EQ(box.caption.find(kSecret), std::string::npos);
    EXPECT_EQ(box.caption.find("game.test"), std::string::npos);
    AnswerMessageBox(box.hwnd, answer.button);
    EXPECT_TRUE(LogHas("dialog-done top " + url + " " + answer.kind +
                       " host result=" + std::to_string(answer.button)))
        << ReadText(m_log);
  }
}

}  // namespace
