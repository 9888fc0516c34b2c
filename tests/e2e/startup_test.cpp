// The packed launcher started as a player starts it, watched from outside:
// what start-up shows (or does not show) for each kind of bad package, and
// what it removes from the current directory.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "process_driver.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;

struct StartupFailureCase {
  const char* name;
  std::vector<uint8_t> overlay;
  const char* message;  // UTF-8
};

std::vector<uint8_t> Junk() {
  std::vector<uint8_t> junk(4096);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>((i * 7919u) >> 3);
  return junk;
}

class StartupFailure : public ::testing::TestWithParam<StartupFailureCase> {};

TEST_P(StartupFailure, ShowsItsMessageAndExitsCleanly) {
  const StartupFailureCase& c = GetParam();
  std::string dir = ScratchDir(c.name);
  std::string exe = dir + "\\game.exe";
  ASSERT_TRUE(WriteLauncher(exe, c.overlay));

  DrivenProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, dir));
  MessageBoxInfo box;
  ASSERT_TRUE(launcher.WaitForMessageBox(kTimeoutMs, &box)) << "no message box";
  EXPECT_EQ(box.caption, u8"启动失败");
  EXPECT_EQ(box.text, c.message);
  // Only an OK button: no Cancel, no owner.
  EXPECT_NE(GetDlgItem(box.hwnd, IDOK), nullptr);
  EXPECT_EQ(GetDlgItem(box.hwnd, IDCANCEL), nullptr);
  EXPECT_EQ(GetWindow(box.hwnd, GW_OWNER), nullptr);
  // Nothing else is on screen while the message is up.
  EXPECT_EQ(launcher.TopLevelWindows().size(), 1u);

  AnswerMessageBox(box.hwnd, IDOK);
  DWORD code = 1234;
  ASSERT_TRUE(launcher.WaitForExit(kTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    BadPackages, StartupFailure,
    ::testing::Values(StartupFailureCase{"nothing_appended", {}, u8"没有附加配置文件,请打包配置文件"},
                      StartupFailureCase{"junk_appended", Junk(), u8"OpenZip失败"},
                      StartupFailureCase{
                          "no_config",
                          MakeArchive({{"config/main1.png", "x"}, {"Config/cg.txt", MinimalConfig()}}),
                          u8"读取ini文件失败"}),
    [](const ::testing::TestParamInfo<StartupFailureCase>& info) { return std::string(info.param.name); });

// linkCount below 1: the launcher ends without a word and without a window.
TEST(Startup, NoLinksEndsSilently) {
  std::string dir = ScratchDir("no_links");
  std::string exe = dir + "\\game.exe";
  ASSERT_TRUE(WriteLauncher(exe, MakeArchive({{"config/cg.txt", MinimalConfig("", 0)}})));

  DrivenProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, dir));
  size_t windowsSeen = 0;
  DWORD start = GetTickCount();
  while (!launcher.HasExited(10) && GetTickCount() - start < kTimeoutMs) {
    windowsSeen += launcher.TopLevelWindows().size();
  }
  DWORD code = 1234;
  ASSERT_TRUE(launcher.WaitForExit(0, &code)) << "still running";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(windowsSeen, 0u);
}

// Leftovers of a self-update are removed from the current directory and from
// the executable's own folder; other files stay.
TEST(Startup, RemovesUpdateLeftoversFromTheCurrentDirectoryAndTheExecutablesFolder) {
  std::string exeDir = ScratchDir("leftovers_exe");
  std::string workDir = ScratchDir("leftovers_cwd");
  std::string exe = exeDir + "\\game.exe";
  // A package that starts fine but shows nothing (no links), so the test
  // does not depend on the windows start-up opens.
  ASSERT_TRUE(WriteLauncher(exe, MakeArchive({{"config/cg.txt", MinimalConfig("", 0)}})));
  const std::vector<uint8_t> stale = {'o', 'l', 'd'};
  for (const std::string& dir : {exeDir, workDir}) {
    ASSERT_TRUE(WriteWholeFile(dir + "\\Launcher_back_up.exe", stale));
    ASSERT_TRUE(WriteWholeFile(dir + "\\Launcher_update.bat", stale));
    ASSERT_TRUE(WriteWholeFile(dir + "\\Launcher_back_up.exe.txt", stale));
  }

  DrivenProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, workDir));
  DWORD code = 1234;
  ASSERT_TRUE(launcher.WaitForExit(kTimeoutMs, &code));
  EXPECT_EQ(code, 0u);

  for (const std::string& dir : {exeDir, workDir}) {
    EXPECT_FALSE(FileExists(dir + "\\Launcher_back_up.exe")) << dir;
    EXPECT_FALSE(FileExists(dir + "\\Launcher_update.bat")) << dir;
    EXPECT_TRUE(FileExists(dir + "\\Launcher_back_up.exe.txt")) << dir;
  }
}

// The launcher's icon in every size the system asks for: its larger images
// are stored as PNG, which the system's icon loader must decode.
TEST(Startup, IconLoadsInEverySize) {
  const HMODULE exe = LoadLibraryExW(Widen(LAUNCHER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const auto icon = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

}  // namespace
