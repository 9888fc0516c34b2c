// The Linux launcher's desktop entries, watched through the files a player's
// desktop and menus read: made once, named by initname, starting the
// launcher's own file with its icon; left alone while an entry for the
// launcher exists under any name; a same-named entry for something else is
// replaced.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

const std::string kName = u8"星陨传说";  // the sample skin's initname

std::string Text(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

bool Executable(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
}

// Runs the launcher in folder (packed from the sample skin the first time)
// until its login window shows - start-up has made its entries by then -
// then ends it.
void RunOnce(const PageServer& server, const ScratchDir& folder) {
  LauncherProcess launcher;
  WindowInfo window;
  if (!FileExists(folder / "game")) {
    ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window)) << launcher.StandardError();
    return;
  }
  ASSERT_TRUE(launcher.Start(folder / "game", folder));
  ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kName, &window)) << launcher.StandardError();
}

TEST(LinuxDesktopEntry, IsMadeOnceInTheMenuAndOnTheDesktop) {
  PageServer server("127.0.0.1");
  ASSERT_NE(server.Port(), 0);
  ScratchDir folder;
  // The desktop is where the player's XDG user directories say (a Chinese
  // desktop names it so).
  ASSERT_EQ(mkdir((folder / "config").c_str(), 0700), 0);
  WriteText(folder / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  const std::string desktop = folder / u8"桌面";
  ASSERT_EQ(mkdir(desktop.c_str(), 0700), 0);
  const std::string menu = folder / "data/applications";
  const std::string exe = folder / "game";
  const std::string icon = folder / ("data/icons/" + kName + ".png");

  RunOnce(server, folder);
  for (const std::string& entry : {menu + "/" + kName + ".desktop", desktop + "/" + kName + ".desktop"}) {
    SCOPED_TRACE(entry);
    const std::string text = Text(entry);
    EXPECT_TRUE(HasLine(text, "[Desktop Entry]")) << text;
    EXPECT_TRUE(HasLine(text, "Type=Application")) << text;
    EXPECT_TRUE(HasLine(text, "Name=" + kName)) << text;
    EXPECT_TRUE(HasLine(text, "Exec=\"" + exe + "\"")) << text;
    EXPECT_TRUE(HasLine(text, "Path=" + folder.Path())) << text;
    EXPECT_TRUE(HasLine(text, "Icon=" + icon)) << text;
    EXPECT_TRUE(Executable(entry));
  }
  const std::vector<uint8_t> png = ReadBytes(icon);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

  // The player renamed the desktop's entry; the menu's is gone, and a
  // same-named entry for another program stands in its place.
  ASSERT_EQ(rename((desktop + "/" + kName + ".desktop").c_str(), (desktop + "/mine.desktop").c_str()), 0);
  const std::string other = "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/true\n";
  WriteText(menu + "/" + kName + ".desktop", other);
  RunOnce(server, folder);
  EXPECT_FALSE(FileExists(desktop + "/" + kName + ".desktop"));
  EXPECT_TRUE(HasLine(Text(desktop + "/mine.desktop"), "Exec=\"" + exe + "\""));
  EXPECT_TRUE(HasLine(Text(menu + "/" + kName + ".desktop"), "Exec=\"" + exe + "\""));
}

}  // namespace
