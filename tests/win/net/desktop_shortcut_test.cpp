// The shell-link side of the desktop shortcut, against Wine's shell link
// object, in a scratch folder that stands in for the desktop (the real one
// is left to the end-to-end test of start-up).
#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop_shortcut_win.h"
#include "net_test_support.h"
#include "platform/text_win.h"

namespace {

class DesktopShortcut : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM for ReadShortcutTarget, which leaves initialising it to its caller.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    m_desktop = ScratchDir("desktop");
    m_programs = ScratchDir("programs");
    // Targets that exist, one with double-byte characters in its name.
    m_exe = m_programs + "\\" + WideToAnsi(L"\u6E38\u620F game.exe");
    // The same file in another letter case (the file system does not care).
    m_exeOtherCase = m_programs + "\\" + WideToAnsi(L"\u6E38\u620F GAME.exe");
    m_other = m_programs + "\\other.exe";
    ASSERT_TRUE(WriteBytes(m_exe, AsBytes("MZ")));
    ASSERT_TRUE(WriteBytes(m_other, AsBytes("MZ")));
  }
  void TearDown() override { CoUninitialize(); }

  std::string Target(const std::string& link) {
    std::string target;
    EXPECT_TRUE(ReadShortcutTarget(link, target)) << link;
    return target;
  }

  std::string m_desktop;
  std::string m_programs;
  std::string m_exe;
  std::string m_exeOtherCase;
  std::string m_other;
};

TEST_F(DesktopShortcut, WritesALinkThatReadsBackItsTarget) {
  const std::string link = m_desktop + "\\" + WideToAnsi(L"\u6211\u7684 game.lnk");
  CreateDesktopShortcut(m_exe, link);
  ASSERT_TRUE(FileExists(link));
  EXPECT_EQ(Target(link), m_exe);
}

TEST_F(DesktopShortcut, ReplacesAFileOfTheSameName) {
  const std::string link = m_desktop + "\\Game.lnk";
  CreateDesktopShortcut(m_other, link);
  ASSERT_EQ(Target(link), m_other);
  CreateDesktopShortcut(m_exe, link);
  EXPECT_EQ(Target(link), m_exe);
}

TEST_F(DesktopShortcut, ReadingSomethingElseFails) {
  const std::string junk = m_desktop + "\\junk.lnk";
  ASSERT_TRUE(WriteBytes(junk, AsBytes("this is no shell link")));
  std::string target;
  EXPECT_FALSE(ReadShortcutTarget(junk, target));
  EXPECT_FALSE(ReadShortcutTarget(m_desktop + "\\missing.lnk", target));
}

struct Item {
  enum Kind { LinkToExe, LinkToExeOtherCase, LinkToOther, Junk, NotALinkName } kind;
  const char* name;
};

struct SearchCase {
  const char* name;
  std::vector<Item> desktop;
  bool found;
};

// Whatever its name, a link to the executable is found; the comparison is
// exact, so a link whose target differs only in letter case is not; files
// that are not links, or not named *.lnk, are passed over.
TEST_F(DesktopShortcut, FindsOnlyALinkToExactlyThisExecutable) {
  const SearchCase cases[] = {
      {"empty desktop", {}, false},
      {"link under another name", {{Item::LinkToOther, "a.lnk"}, {Item::LinkToExe, "whatever.lnk"}}, true},
      {"only other targets", {{Item::LinkToOther, "a.lnk"}, {Item::LinkToOther, "b.lnk"}}, false},
      {"target in other letter case", {{Item::LinkToExeOtherCase, "game.lnk"}}, false},
      {"junk beside the link", {{Item::Junk, "broken.lnk"}, {Item::LinkToExe, "game.lnk"}}, true},
      {"link without the .lnk name", {{Item::NotALinkName, "game.url"}}, false},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string desktop = ScratchDir("search");
    for (const Item& item : c.desktop) {
      const std::string path = desktop + "\\" + item.name;
      switch (item.kind) {
        case Item::LinkToExe:
        case Item::NotALinkName:
          CreateDesktopShortcut(m_exe, path);
          break;
        case Item::LinkToExeOtherCase:
          CreateDesktopShortcut(m_exeOtherCase, path);
          break;
        case Item::LinkToOther:
          CreateDesktopShortcut(m_other, path);
          break;
        case Item::Junk:
          ASSERT_TRUE(WriteBytes(path, AsBytes("junk")));
          break;
      }
      ASSERT_TRUE(FileExists(path));
    }
    EXPECT_EQ(DesktopHasShortcutTo(m_exe, desktop), c.found);
  }
}

TEST_F(DesktopShortcut, MissingArgumentsFindNothing) {
  CreateDesktopShortcut(m_exe, m_desktop + "\\game.lnk");
  EXPECT_TRUE(DesktopHasShortcutTo(m_exe, m_desktop));
  EXPECT_FALSE(DesktopHasShortcutTo("", m_desktop));
  EXPECT_FALSE(DesktopHasShortcutTo(m_exe, ""));
  EXPECT_FALSE(DesktopHasShortcutTo(m_exe, m_desktop + "\\no such folder"));
}

}  // namespace
