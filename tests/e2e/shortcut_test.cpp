// The desktop shortcut as a player meets it: the packed launcher started
// three times against the desktop of the test prefix (found here the way the
// launcher finds it). Link files are read with the shell's own link object,
// independently of the launcher's code.
//
// Start-up writes the shortcut after the configuration and the login skin
// are loaded and before any window opens, so a package that gets that far is
// needed; once the shortcut is there (or a window, or the end of the
// process, shows that start-up is past that step) the launcher is ended.
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_driver.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;

// A 2 x 2 RGBA PNG: enough for the login skin to decode.
const char kTinyPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02"
    "\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x38\x21\x27\xf7"
    "\x1f\x84\x19\x60\x0c\x00\x47\x34\x08\x0d\x66\xc8\x0e\xa9\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
    "\x60\x82";

// The shortcut's name, in UTF-8 here and in GBK inside cg.txt.
const char kInitName[] = u8"快捷方式 e2e";

std::string Gbk(const std::string& utf8) {
  const std::wstring wide = Widen(utf8);
  const int n =
      WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string DesktopDir() {
  wchar_t path[MAX_PATH] = L"";
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return std::string();
  return Narrow(path);
}

// The target of a link file, or "" when it does not read as one.
std::string LinkTarget(const std::string& link) {
  std::string target;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink)))) {
    return target;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(file->Load(Widen(link).c_str(), STGM_READ)) &&
        SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = Narrow(path);
    }
    file->Release();
  }
  shellLink->Release();
  return target;
}

// The names of the desktop's link files whose target is `exe`.
std::vector<std::string> LinksTo(const std::string& desktop, const std::string& exe) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Widen(desktop + "\\*.lnk").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(entry.cFileName);
    if (LinkTarget(desktop + "\\" + name) == exe) names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

class DesktopShortcut : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    m_desktop = DesktopDir();
    ASSERT_FALSE(m_desktop.empty());
    CreateDirectoryW(Widen(m_desktop).c_str(), nullptr);
    m_dir = ScratchDir("shortcut");
    m_exe = m_dir + u8"\\我的 game.exe";
    m_link = m_desktop + "\\" + kInitName + ".lnk";
    const std::string config = MinimalConfig("initname=" + Gbk(kInitName) + "\r\n");
    // The login skin and the pictures of the one link button: a package that
    // starts up completely.
    const std::string png(kTinyPng, sizeof(kTinyPng) - 1);
    ASSERT_TRUE(WriteLauncher(m_exe, MakeArchive({{"config/cg.txt", config},
                                                  {"config/main1.png", png},
                                                  {"config/1_n.png", png},
                                                  {"config/1_d.png", png}})));
    RemoveOurLinks();
  }
  void TearDown() override {
    RemoveOurLinks();
    CoUninitialize();
  }

  // Links a previous run left would make the launcher write nothing.
  void RemoveOurLinks() {
    for (const std::string& name : LinksTo(m_desktop, m_exe))
      DeleteFileW(Widen(m_desktop + "\\" + name).c_str());
    DeleteFileW(Widen(m_link).c_str());
  }

  // True once start-up is certainly past the shortcut step: a window of the
  // launcher other than a start-up failure message is up (the step comes
  // before any window), or the launcher has ended. A failure message would
  // stay up until answered, so it ends in false after the time-out.
  static bool AwaitPastShortcutStep(DrivenProcess& launcher) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kTimeoutMs) {
      if (launcher.HasExited(50)) return true;
      for (HWND window : launcher.TopLevelWindows()) {
        if (WindowTextUtf8(window) != u8"启动失败") return true;
      }
    }
    return false;
  }

  std::string m_desktop;
  std::string m_dir;
  std::string m_exe;
  std::string m_link;
};

TEST_F(DesktopShortcut, FirstStartMakesItAndASecondStartNothingMore) {
  {
    DrivenProcess launcher;
    ASSERT_TRUE(launcher.Start(m_exe, m_dir));
    const DWORD start = GetTickCount();
    while (LinkTarget(m_link).empty() && !launcher.HasExited(50) && GetTickCount() - start < kTimeoutMs) {
    }
    // A link that is being written reads once it is complete.
    while (LinkTarget(m_link).empty() && GetTickCount() - start < kTimeoutMs) Sleep(50);
  }  // ends the launcher
  EXPECT_EQ(LinkTarget(m_link), m_exe);
  EXPECT_EQ(LinksTo(m_desktop, m_exe).size(), 1u);

  // Under another name the link still counts: nothing new appears.
  const std::string moved = m_desktop + u8"\\改名 moved.lnk";
  ASSERT_TRUE(MoveFileW(Widen(m_link).c_str(), Widen(moved).c_str()));
  {
    DrivenProcess launcher;
    ASSERT_TRUE(launcher.Start(m_exe, m_dir));
    ASSERT_TRUE(AwaitPastShortcutStep(launcher));
  }
  EXPECT_FALSE(FileExists(m_link));
  EXPECT_EQ(LinksTo(m_desktop, m_exe), std::vector<std::string>{u8"改名 moved.lnk"});
}

TEST_F(DesktopShortcut, StartedFromTheDesktopItWritesNothing) {
  {
    DrivenProcess launcher;
    ASSERT_TRUE(launcher.Start(m_exe, m_desktop));
    ASSERT_TRUE(AwaitPastShortcutStep(launcher));
  }
  EXPECT_FALSE(FileExists(m_link));
  EXPECT_TRUE(LinksTo(m_desktop, m_exe).empty());
}

}  // namespace
