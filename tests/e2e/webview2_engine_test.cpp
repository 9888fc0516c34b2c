// The pages' engine of a packed launcher under Wine, whose prefix has no
// WebView2 runtime: the real Microsoft loader the launcher carries answers
// that it finds none. Wine reports Windows 7 unless HKCU\Software\Wine
// Version says win10, so both roads run here: on "Windows 7" nothing of
// WebView2 is written or loaded; on "Windows 10" the loader is written into
// the launcher's own folder under %LOCALAPPDATA% and loaded, and auto falls
// back to the system control (the stand-in control plays the page), while
// webview2 tells the player what to install.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "e2e_support.h"
#include "game_window_driver.h"
#include "process_driver.h"
#include "screen_input.h"
#include "stand_in_webview2_session.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr char kGameUrl[] = "http://game.test/play";
constexpr int kBrowserId = 170;

// The launcher's own folder for an executable named stem + ".exe", as a
// UTF-8 path.
std::string DataFolderOf(const std::string& stem) {
  wchar_t base[MAX_PATH] = L"";
  if (!SHGetSpecialFolderPathW(nullptr, base, CSIDL_LOCAL_APPDATA, TRUE)) return std::string();
  char utf8[MAX_PATH * 3] = "";
  WideCharToMultiByte(CP_UTF8, 0, base, -1, utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8) + "\\launcher\\" + stem;
}

FILETIME LastWrite(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

class WebView2EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL))); }
  void TearDown() override {
    if (m_process.Pid() && !m_process.HasExited()) KillProcess(m_process.Pid());
    EXPECT_TRUE(SetWineReportsWindows10(false));
    SetEnvironmentVariableW(L"LOAD_WITNESS_LOG", nullptr);
  }

  // Packs the sample skin (firstUrl: the game window at once, unless an
  // empty one asks for the login window) as <stem>.exe with
  // engine=<engine>, clears its data folder unless told not to, and
  // starts it.
  void Start(const std::string& stem, const std::string& engine, bool keepDataFolder = false,
             const char* firstUrl = kGameUrl) {
    m_stem = stem;
    m_dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_exe = m_dir + "\\" + stem + ".exe";
    m_log = m_dir + "\\browser.log";
    if (!keepDataFolder) {
      DeleteFileW(Widen(LoaderPath()).c_str());
      RemoveDirectoryW(Widen(DataFolderOf(stem)).c_str());
    }
    std::vector<std::pair<std::string, std::string>> globals = {{"firstUrl", firstUrl}, {"server", ""}};
    if (!engine.empty()) globals.push_back({"engine", engine});
    ArchiveFiles files{{"config/cg.txt", SampleConfigWith(SAMPLE_SKIN_DIR, globals)},
                       {"config/main1.png", SampleSkinFile("main1.png")},
                       {"config/style.png", SampleSkinFile("style.png")},
                       {"config/logo.png", SampleSkinFile("logo.png")}};
    // The login window needs the whole skin (its buttons' pictures).
    const std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, globals);
    ASSERT_TRUE(WriteLauncher(m_exe, MakeArchive(*firstUrl ? files : SampleSkinArchive(config))));
    const std::string scenario = std::string("page ") + kGameUrl + "\n";
    const std::string scenarioPath = m_dir + "\\scenario.txt";
    ASSERT_TRUE(WriteWholeFile(scenarioPath, std::vector<uint8_t>(scenario.begin(), scenario.end())));
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", Widen(scenarioPath).c_str());
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", Widen(m_log).c_str());
    ASSERT_TRUE(m_process.Start(m_exe, m_dir));
  }

  // The game window shows the game page in the system control: the
  // stand-in control, registered under its class id, was asked for it.
  void ExpectGameInTheSystemControl() {
    const HWND game = FindGameWindow(m_process.Pid(), kTimeoutMs);
    ASSERT_NE(game, nullptr) << "no game window";
    EXPECT_TRUE(WaitUntil([&] { return GetDlgItem(game, kBrowserId) != nullptr; }, kTimeoutMs));
    EXPECT_TRUE(WaitUntil([&] { return ReadText(m_log).find(kGameUrl) != std::string::npos; }, kTimeoutMs))
        << ReadText(m_log);
  }

  void Stop() {
    KillProcess(m_process.Pid());
    DWORD code = 0;
    ASSERT_TRUE(m_process.WaitForExit(kTimeoutMs, &code));
  }

  std::string LoaderPath() const { return DataFolderOf(m_stem) + "\\WebView2Loader.dll"; }

  std::string m_stem, m_dir, m_exe, m_log;
  DrivenProcess m_process;
};

TEST_F(WebView2EngineTest, OnWindows7AutoWritesNothingAndShowsTheGameInTheSystemControl) {
  EXPECT_TRUE(SetWineReportsWindows10(false));
  Start(u8"wv2_七", "");
  ExpectGameInTheSystemControl();
  EXPECT_FALSE(FileExists(LoaderPath())) << LoaderPath();
}

TEST_F(WebView2EngineTest, OnWindows10WithoutRuntimeAutoFallsBackAndWritesTheLoaderOnce) {
  EXPECT_TRUE(SetWineReportsWindows10(true));
  Start(u8"wv2_十", "auto");
  ExpectGameInTheSystemControl();
  ASSERT_TRUE(FileExists(LoaderPath())) << LoaderPath();
  EXPECT_EQ(ReadWholeFile(LoaderPath()), ReadWholeFile(WEBVIEW2_LOADER_DLL));
  const FILETIME written = LastWrite(LoaderPath());
  Stop();

  // The second run finds the copy good and leaves it as it is.
  Start(u8"wv2_十", "auto", true);
  ExpectGameInTheSystemControl();
  const FILETIME again = LastWrite(LoaderPath());
  EXPECT_EQ(CompareFileTime(&written, &again), 0);
  EXPECT_EQ(ReadWholeFile(LoaderPath()), ReadWholeFile(WEBVIEW2_LOADER_DLL));
}

// The login window takes the same fallback: its page area is the system
// control, a child of the controls layer, as on Windows 7.
TEST_F(WebView2EngineTest, OnWindows10WithoutRuntimeTheLoginPageIsInTheSystemControl) {
  EXPECT_TRUE(SetWineReportsWindows10(true));
  Start("wv2_login_fallback", "auto", false, "");
  const std::string loginPage = "navigate top http://127.0.0.1:8765/login.html";
  ASSERT_TRUE(WaitUntil([&] { return ReadText(m_log).find(loginPage) != std::string::npos; }, kTimeoutMs))
      << ReadText(m_log);
  HWND controls = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (HWND hwnd : m_process.TopLevelWindows())
          if (GetDlgItem(hwnd, 150)) controls = hwnd;
        return controls != nullptr;
      },
      kTimeoutMs));
  EXPECT_NE(GetWindowLongW(controls, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_TRUE(FileExists(LoaderPath())) << LoaderPath();
}

TEST_F(WebView2EngineTest, ATamperedLoaderIsReplacedAndNeverLoaded) {
  EXPECT_TRUE(SetWineReportsWindows10(true));
  m_stem = "wv2_tampered";
  ASSERT_TRUE(CreateDirectoryW(Widen(DataFolderOf("")).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  CreateDirectoryW(Widen(DataFolderOf(m_stem)).c_str(), nullptr);
  // In the loader's place: a module that writes to the witness log when
  // anything loads it.
  ASSERT_TRUE(WriteWholeFile(LoaderPath(), ReadWholeFile(LOAD_WITNESS_DLL)));
  const std::string witness = ScratchDir("ATamperedLoaderWitness") + "\\loads.txt";
  DeleteFileW(Widen(witness).c_str());
  SetEnvironmentVariableW(L"LOAD_WITNESS_LOG", Widen(witness).c_str());
  Start(m_stem, "auto", true);
  ExpectGameInTheSystemControl();
  EXPECT_EQ(ReadWholeFile(LoaderPath()), ReadWholeFile(WEBVIEW2_LOADER_DLL));
  EXPECT_FALSE(FileExists(witness)) << ReadText(witness);
}

TEST_F(WebView2EngineTest, Webview2WithoutItTellsThePlayerWhatToInstall) {
  struct Case {
    bool win10;
    const char* names;  // a phrase of the message
  };
  const Case cases[] = {
      {false, u8"需要 Windows 10 或更高版本"},
      {true, u8"Microsoft Edge WebView2 Runtime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win10 ? "Windows 10" : "Windows 7");
    EXPECT_TRUE(SetWineReportsWindows10(c.win10));
    Start(c.win10 ? "wv2_required10" : "wv2_required7", "webview2");
    MessageBoxInfo box;
    ASSERT_TRUE(m_process.WaitForMessageBox(kTimeoutMs, &box));
    EXPECT_EQ(box.caption, u8"启动失败");
    EXPECT_NE(box.text.find(c.names), std::string::npos) << box.text;
    // The page never reaches the system control, and the run ends once
    // the player has read it.
    EXPECT_EQ(ReadText(m_log).find(kGameUrl), std::string::npos) << ReadText(m_log);
    SendMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
    DWORD code = 0;
    EXPECT_TRUE(m_process.WaitForExit(kTimeoutMs, &code));
  }
}

}  // namespace
