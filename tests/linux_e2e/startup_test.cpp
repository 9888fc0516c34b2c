// Start-up of the packed Linux launcher, watched from outside: each kind of
// bad package (a login picture over the size limit among them) shows the
// Windows client's caption and text and ends cleanly once answered;
// linkCount below 1 ends without a word; firstUrl opens the game window at
// once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"
#include "zip_writer_for_tests.h"

namespace {

const char kGoodConfig[] = "[global]\r\ntitle=Game\r\ngameheader=gh:\r\nlinkCount=1\r\n[link1]\r\ntype=3\r\n";

std::vector<uint8_t> Archive(std::vector<TestZipEntry> entries) { return BuildTestZip(entries).bytes; }

std::vector<uint8_t> Junk() {
  std::vector<uint8_t> junk(4096);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>((i * 7919u) >> 3);
  return junk;
}

// The built launcher with `overlay` appended, as an executable file.
std::string WriteLauncher(const ScratchDir& folder, const std::vector<uint8_t>& overlay) {
  const std::string path = folder / "game";
  std::vector<uint8_t> bytes = ReadBytes(LAUNCHER_EXE);
  bytes.insert(bytes.end(), overlay.begin(), overlay.end());
  WriteBytes(path, bytes);
  if (chmod(path.c_str(), 0755) != 0) return std::string();
  return path;
}

// A login picture over the launcher's size limit: a real one a pixel too
// wide, and a header alone that claims 65535 x 65535 (what a packed
// `--force` skin can carry).
std::vector<uint8_t> OverLimitLoginPicture() {
  return Archive({{"config/cg.txt", ToBytes(kGoodConfig)}, {"config/main1.png", MakePng(16385, 1)}});
}

std::vector<uint8_t> HugeClaimLoginPicture() {
  std::vector<uint8_t> png = MakePng(2, 2);
  for (size_t at : {16u, 20u}) png[at + 2] = png[at + 3] = 0xFF;
  return Archive({{"config/cg.txt", ToBytes(kGoodConfig)}, {"config/main1.png", png}});
}

struct FailureCase {
  const char* name;
  std::vector<uint8_t> (*overlay)();
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailures[] = {
    {"NothingAppended", [] { return std::vector<uint8_t>(); }, u8"没有附加配置文件,请打包配置文件"},
    {"JunkAppended", Junk, u8"OpenZip失败"},
    {"NoConfig",
     [] {
       return Archive({{"config/main1.png", ToBytes("x")}, {"Config/cg.txt", ToBytes(kGoodConfig)}});
     },
     u8"读取ini文件失败"},
    {"NoLoginPicture",
     [] {
       return Archive({{"config/cg.txt", ToBytes(kGoodConfig)}});
     },
     u8"读取图片失败"},
    {"LoginPictureOverLimit", OverLimitLoginPicture, u8"读取图片失败"},
    {"LoginPictureClaimsHugeSize", HugeClaimLoginPicture, u8"读取图片失败"},
};

class LinuxStartupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LinuxStartupFailure, ShowsItsMessageAndEndsCleanly) {
  ScratchDir folder;
  const std::string exe = WriteLauncher(folder, GetParam().overlay());
  ASSERT_FALSE(exe.empty());
  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, folder));
  WindowInfo box;
  ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), u8"启动失败", &box)) << launcher.StandardError();
  // The dialog's text is not readable through X11; the same text goes to
  // standard error.
  EXPECT_NE(launcher.StandardError().find(std::string(u8"启动失败: ") + GetParam().message),
            std::string::npos)
      << launcher.StandardError();
  // Nothing else is on screen while the message is up.
  EXPECT_EQ(Desktop().WindowsOf(launcher.Pid()).size(), 1u);
  // OK is the only button and the default one.
  Desktop().MoveTo(box.x + box.width / 2, box.y + 10);
  Desktop().Key("Return");
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code));
  EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(BadPackages, LinuxStartupFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(LinuxStartup, LinkCountBelowOneEndsWithoutAWord) {
  ScratchDir folder;
  const std::string exe =
      WriteLauncher(folder, Archive({{"config/cg.txt", ToBytes("[global]\r\nlinkCount=0\r\n")},
                                     {"config/main1.png", ToBytes("x")}}));
  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, folder));
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(launcher.StandardError().find(u8"启动失败"), std::string::npos) << launcher.StandardError();
}

TEST(LinuxStartup, FirstUrlOpensTheGameWindowAtOnceAndLeftoversGo) {
  PageServer server("127.0.0.1");
  server.Serve("/first.html", "<html><body style='background:#204060'>first</body></html>");
  server.Serve("/login.html", "<html><body>login</body></html>");
  ScratchDir folder;
  ASSERT_TRUE(
      CopySampleSkin(folder / "skin", server.Origin(), {"firstUrl=" + server.Origin() + "/first.html"}));
  ASSERT_TRUE(PackLauncher(folder / "skin", folder / "game"));
  // What a self-update leaves in the current directory.
  for (const char* leftover : {"Launcher_back_up.exe", "Launcher_update.bat"})
    WriteBytes(folder / leftover, {'x'});

  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(folder / "game", folder));
  WindowInfo window;
  ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), u8"星陨传说", &window)) << launcher.StandardError();
  // The game window over the whole work area (no panel on this desktop).
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.y, 0);
  EXPECT_EQ(window.width, kScreenWidth);
  EXPECT_EQ(window.height, kScreenHeight);
  ASSERT_TRUE(server.WaitForRequest("/first.html"));
  EXPECT_EQ(server.CountRequests("/login.html"), 0u);
  for (const char* leftover : {"Launcher_back_up.exe", "Launcher_update.bat"})
    EXPECT_FALSE(FileExists(folder / leftover)) << leftover << " is still there";
}

}  // namespace
