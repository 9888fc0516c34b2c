// A release made by launcher-pack release, installed by a player's client:
// the folder's three files served as they are on loopback (at the sample
// skin's versionUrl and exeUrl), the running 1.0 replaced by the release's
// 1.1 and started again.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

const char kTitle[] = u8"星陨传说";

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(ReleaseInstall, TheLinuxClientInstallsARelease) {
  PageServer server("127.0.0.1");
  ASSERT_NE(server.Port(), 0);
  ScratchDir work;
  const std::string tool = Quoted(LAUNCHER_PACK_EXE);
  ASSERT_EQ(RunCommand(tool + " keygen " + Quoted(work / "operator") + " >/dev/null 2>&1"), 0);
  const std::vector<std::string> settings = {"server=127.0.0.1", "port=" + std::to_string(server.Port()),
                                             "updateKey=" + Trimmed(ReadBytes(work / "operator.pub"))};

  // Release 1.1 after 1.0, as the operator makes it.
  std::vector<std::string> newer = settings;
  newer.push_back("version=1.1");
  ASSERT_TRUE(CopySampleSkin(work / "skin", server.Origin(), newer));
  WriteText(work / "previous.txt", "1.0\n");
  const std::string release = work / "release-1.1";
  ASSERT_EQ(RunCommand(tool + " release --skin " + Quoted(work / "skin") + " --key " +
                       Quoted(work / "operator") + " --linux " + Quoted(LAUNCHER_EXE) + " --previous " +
                       Quoted(work / "previous.txt") + " -o " + Quoted(release) + " >/dev/null 2>&1"),
            0);
  for (const char* name : {"launcher.exe", "launcher.exe.sig", "version.txt"}) {
    const std::vector<uint8_t> bytes = ReadBytes(release + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    server.Serve(std::string("/update/") + name, std::string(bytes.begin(), bytes.end()));
  }

  // The player's 1.0 updates itself to exactly the release's build.
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window, settings));
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code)) << launcher.StandardError();
  EXPECT_EQ(code, 0);
  const std::string exe = folder / "game";
  EXPECT_TRUE(ReadBytes(exe) == ReadBytes(release + "/launcher.exe")) << launcher.StandardError();
  std::vector<pid_t> started;
  ASSERT_TRUE(WaitUntil([&] { return !(started = ProcessesOf(exe)).empty(); })) << launcher.StandardError();
  WindowInfo newWindow;
  EXPECT_TRUE(Desktop().WaitForWindow(started[0], kTitle, &newWindow));
  for (pid_t pid : started) kill(pid, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(exe).empty(); }));
}

}  // namespace
