#include "app/shortcut_rules.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShouldSeekDesktopShortcut, SkipsWhenStartedOnTheDesktop) {
  struct Case {
    const char* name;
    const char* exe;
    const char* desktop;
    const char* cwd;
    bool seek;
  };
  const char* const kExe = "C:\\Games\\game.exe";
  const char* const kDesktop = "C:\\Users\\p\\Desktop";
  const Case cases[] = {
      {"elsewhere", kExe, kDesktop, "C:\\Games", true},
      {"on the desktop", kExe, kDesktop, kDesktop, false},
      {"letter case differs", kExe, kDesktop, "c:\\users\\p\\desktop", true},
      {"trailing separator", kExe, kDesktop, "C:\\Users\\p\\Desktop\\", true},
      {"desktop unknown", kExe, "", "C:\\Games", false},
      {"desktop unknown, cwd empty too", kExe, "", "", false},
      {"executable unknown", "", kDesktop, "C:\\Games", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShouldSeekDesktopShortcut(c.exe, c.desktop, c.cwd), c.seek);
  }
}

TEST(BuildShortcutLinkPath, NamesTheLinkOnTheDesktop) {
  std::string link;
  ASSERT_TRUE(BuildShortcutLinkPath("C:\\Users\\p\\Desktop", "D:\\g\\my.game.exe", "", link));
  EXPECT_EQ(link, "C:\\Users\\p\\Desktop\\my.game.lnk");
  ASSERT_TRUE(BuildShortcutLinkPath("C:\\Users\\p\\Desktop", "D:\\g\\my.game.exe", "Play", link));
  EXPECT_EQ(link, "C:\\Users\\p\\Desktop\\Play.lnk");
}

TEST(BuildShortcutLinkPath, MakesNoLinkBeyond259Bytes) {
  // desktop + "\" + "N" + ".lnk" is n + 6 bytes.
  const std::string desktop(259 - 6, 'd');
  std::string link = "untouched";
  ASSERT_TRUE(BuildShortcutLinkPath(desktop, "C:\\x.exe", "N", link));
  EXPECT_EQ(link.size(), 259u);

  link = "untouched";
  EXPECT_FALSE(BuildShortcutLinkPath(desktop + "d", "C:\\x.exe", "N", link));
  EXPECT_FALSE(BuildShortcutLinkPath(desktop, "C:\\x.exe", "NN", link));
  EXPECT_EQ(link, "untouched");
}
