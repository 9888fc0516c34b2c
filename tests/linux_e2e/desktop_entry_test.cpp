// The Linux launcher's desktop entries, watched through the files a player's
// desktop and menus read: made once, named by initname under our prefix,
// starting the launcher's own file with its icon; left alone while an entry
// for the launcher exists under any name; a same-named entry for something
// else is replaced. An initname that is another program's entry name takes
// nothing from that program, an entry of an earlier build (named without the
// prefix) goes with its icon, and a folder with '%' in its name still gives
// an entry GLib loads and starts. The operator's icon.png is the entry's
// icon and the windows'.
#include <dirent.h>
#include <gio/gdesktopappinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

const std::string kName = u8"星陨传说";  // the sample skin's initname
const std::string kPrefix = "game-launcher.";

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
void RunOnce(const PageServer& server, const ScratchDir& folder, const std::vector<std::string>& extra = {}) {
  LauncherProcess launcher;
  WindowInfo window;
  if (!FileExists(folder / "game")) {
    ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window, extra))
        << launcher.StandardError();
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
  const std::string icon = folder / ("data/icons/" + kPrefix + kName + ".png");
  const std::string entryName = kPrefix + kName + ".desktop";

  RunOnce(server, folder);
  for (const std::string& entry : {menu + "/" + entryName, desktop + "/" + entryName}) {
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
  ASSERT_EQ(rename((desktop + "/" + entryName).c_str(), (desktop + "/mine.desktop").c_str()), 0);
  const std::string other = "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/true\n";
  WriteText(menu + "/" + entryName, other);
  RunOnce(server, folder);
  EXPECT_FALSE(FileExists(desktop + "/" + entryName));
  EXPECT_TRUE(HasLine(Text(desktop + "/mine.desktop"), "Exec=\"" + exe + "\""));
  EXPECT_TRUE(HasLine(Text(menu + "/" + entryName), "Exec=\"" + exe + "\""));
}

TEST(LinuxDesktopEntry, TakesNoOtherProgramsNameAndRemovesItsOldEntries) {
  PageServer server("127.0.0.1");
  ASSERT_NE(server.Port(), 0);
  ScratchDir folder;
  const std::string desktop = folder / "Desktop";
  const std::string menu = folder / "data/applications";
  ASSERT_EQ(mkdir(desktop.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder / "data").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(menu.c_str(), 0700), 0);
  const std::string exe = folder / "game";
  // The browser's own entry in the menu, and on the desktop an entry an
  // earlier build of this launcher wrote under the bare initname.
  const std::string browser =
      "[Desktop Entry]\nType=Application\nName=Chromium\nExec=/usr/bin/chromium %U\n"
      "MimeType=x-scheme-handler/http;\n";
  WriteText(menu + "/chromium.desktop", browser);
  WriteText(desktop + "/chromium.desktop", "[Desktop Entry]\nType=Application\nName=chromium\nExec=\"" + exe +
                                               "\"\nIcon=" + folder / "data/icons/chromium.png\n");
  ASSERT_EQ(mkdir((folder / "data/icons").c_str(), 0700), 0);
  WriteText(folder / "data/icons/chromium.png", "the earlier build's icon");

  RunOnce(server, folder, {"initname=chromium"});
  EXPECT_EQ(Text(menu + "/chromium.desktop"), browser);
  EXPECT_FALSE(FileExists(desktop + "/chromium.desktop")) << "the old entry of ours stayed";
  for (const std::string& entry :
       {menu + "/" + kPrefix + "chromium.desktop", desktop + "/" + kPrefix + "chromium.desktop"}) {
    SCOPED_TRACE(entry);
    EXPECT_TRUE(HasLine(Text(entry), "Exec=\"" + exe + "\"")) << Text(entry);
  }
  EXPECT_FALSE(FileExists(folder / "data/icons/chromium.png"));
  EXPECT_TRUE(FileExists(folder / ("data/icons/" + kPrefix + "chromium.png")));
}

// The first picture of a window's _NET_WM_ICON (width, height, then ARGB
// pixels) as far as xprop prints it: its size and its pixels.
std::vector<unsigned long> FirstIconPicture(unsigned long window) {
  const std::string text = Desktop().Property(window, "-f _NET_WM_ICON 32c _NET_WM_ICON");
  std::vector<unsigned long> values;
  const size_t equals = text.find('=');
  const char* at = equals == std::string::npos ? nullptr : text.c_str() + equals + 1;
  for (char* end = nullptr; at && *at; at = end) {
    const unsigned long value = std::strtoul(at, &end, 10);
    if (end == at) break;
    values.push_back(value & 0xFFFFFFFFul);
    while (*end == ',' || *end == ' ') ++end;
  }
  return values.size() > 2 ? values : std::vector<unsigned long>();
}

TEST(LinuxDesktopEntry, TheOperatorsIconIsTheEntrysAndTheWindowsIcon) {
  PageServer server("127.0.0.1");
  ASSERT_NE(server.Port(), 0);
  ScratchDir folder;
  ASSERT_TRUE(CopySampleSkin(folder / "skin", server.Origin()));
  ASSERT_EQ(RunCommand("convert -size 256x256 xc:'#d21e14' PNG32:'" + folder / "skin/icon.png" + "'"), 0);
  ASSERT_TRUE(PackLauncher(folder / "skin", folder / "game"));
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(launcher.Start(folder / "game", folder));
  ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kName, &window)) << launcher.StandardError();

  EXPECT_EQ(ReadBytes(folder / ("data/icons/" + kPrefix + kName + ".png")),
            ReadBytes(folder / "skin/icon.png"));
  std::vector<unsigned long> icon;
  ASSERT_TRUE(WaitUntil([&] { return !(icon = FirstIconPicture(window.id)).empty(); }))
      << Desktop().Property(window.id, "_NET_WM_ICON");
  EXPECT_EQ(icon[0], 256u);
  EXPECT_EQ(icon[1], 256u);
  ASSERT_GT(icon.size(), 2u + 256u);
  for (size_t i = 2; i < icon.size(); ++i)
    ASSERT_EQ(icon[i], 0xFFD21E14ul) << i << ": " << std::hex << icon[i];
}

TEST(LinuxDesktopEntry, InAFolderWithAPercentLoadsAndStartsTheLauncher) {
  PageServer server("127.0.0.1");
  ASSERT_NE(server.Port(), 0);
  ScratchDir folder;
  // "%d" and "%f" are field codes to a desktop when not written as "%%".
  const std::string games = folder / "100%d %f games";
  ASSERT_EQ(mkdir(games.c_str(), 0700), 0);
  const std::string exe = games + "/game";
  ASSERT_TRUE(CopySampleSkin(folder / "skin", server.Origin()));
  ASSERT_TRUE(PackLauncher(folder / "skin", exe));
  {
    LauncherProcess launcher;
    WindowInfo window;
    ASSERT_TRUE(launcher.Start(exe, folder));
    ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kName, &window)) << launcher.StandardError();
  }
  ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(exe).empty(); }));
  const std::string entry = folder / ("data/applications/" + kPrefix + kName + ".desktop");
  ASSERT_TRUE(FileExists(entry));

  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr) << "GLib refused the entry:\n" << Text(entry);
  // Started as a desktop starts it, with the player's folders of this run.
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    const std::string value = name == std::string("HOME")              ? folder.Path()
                              : name == std::string("XDG_DATA_HOME")   ? folder / "data"
                              : name == std::string("XDG_CACHE_HOME")  ? folder / "cache"
                              : name == std::string("XDG_CONFIG_HOME") ? folder / "config"
                                                                       : folder / "run";
    g_app_launch_context_setenv(context, name, value.c_str());
  }
  g_app_launch_context_unsetenv(context, "DBUS_SESSION_BUS_ADDRESS");
  GError* error = nullptr;
  const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, context, &error);
  EXPECT_TRUE(launched) << (error ? error->message : "");
  g_clear_error(&error);
  g_object_unref(context);
  g_object_unref(info);
  std::vector<pid_t> started;
  EXPECT_TRUE(WaitUntil([&] { return !(started = ProcessesOf(exe)).empty(); })) << Text(entry);
  for (const pid_t pid : started) {
    WindowInfo window;
    EXPECT_TRUE(Desktop().WaitForWindow(pid, kName, &window));
    kill(pid, SIGKILL);
  }
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(exe).empty(); }));
}

}  // namespace
