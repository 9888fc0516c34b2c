// The text of cg.txt on the Linux launcher: it reads the file as GBK, byte
// for byte, as the Windows launcher does on the players' machines, so what
// an operator sees here is what Windows players see. A skin written in UTF-8
// shows right because pack converts it; the same UTF-8 bytes put into the
// archive by other means show garbled here exactly as on Windows.
#include <glib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"
#include "zip_writer_for_tests.h"

namespace {

const char kTitle[] = u8"星陨传说";

// The sample skin with its cg.txt in UTF-8 (and, when given, `title=` set to
// `title`, in UTF-8 too).
bool Utf8SampleSkin(const std::string& skin, const std::string& origin, const std::string& title = {}) {
  if (!CopySampleSkin(skin, origin)) return false;
  const std::vector<uint8_t> gbk = ReadBytes(skin + "/cg.txt");
  gsize written = 0;
  gchar* utf8 = g_convert(reinterpret_cast<const gchar*>(gbk.data()), static_cast<gssize>(gbk.size()),
                          "UTF-8", "GBK", nullptr, &written, nullptr);
  if (!utf8) return false;
  std::string text(utf8, written);
  g_free(utf8);
  if (!title.empty()) {
    const size_t at = text.find("\ntitle=");
    if (at == std::string::npos) return false;
    text.replace(at + 7, text.find('\r', at) - at - 7, title);
  }
  WriteText(skin + "/cg.txt", text);
  return true;
}

class LinuxConfigText : public ::testing::Test {
 protected:
  PageServer m_server{"127.0.0.1"};
  ScratchDir m_folder;
};

TEST_F(LinuxConfigText, AUtf8SkinPackedShowsAsTheGbkSampleDoes) {
  const std::string skin = m_folder / "skin";
  ASSERT_TRUE(Utf8SampleSkin(skin, m_server.Origin()));
  std::string out;
  ASSERT_EQ(RunProgram("'" LAUNCHER_PACK_EXE "' pack --exe '" LAUNCHER_EXE "' --skin '" + skin + "' -o '" +
                           (m_folder / "game") + "'",
                       out),
            0)
      << out;
  EXPECT_NE(out.find("cg.txt: converted from UTF-8 to GBK"), std::string::npos) << out;
  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(m_folder / "game", m_folder));
  WindowInfo window;
  EXPECT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kTitle, &window)) << launcher.StandardError();
}

// 星陨 in UTF-8 is E6 98 9F E9 99 A8; read as GBK those are 鏄熼櫒, which
// code page 936 makes of them on Windows too.
TEST_F(LinuxConfigText, Utf8BytesPackedByOtherMeansReadAsGbkAsOnWindows) {
  const std::string skin = m_folder / "skin";
  ASSERT_TRUE(Utf8SampleSkin(skin, m_server.Origin(), u8"星陨"));
  std::vector<TestZipEntry> entries;
  for (const auto& file : std::filesystem::directory_iterator(skin))
    entries.emplace_back("config/" + file.path().filename().string(), ReadBytes(file.path().string()));
  std::vector<uint8_t> image = ReadBytes(LAUNCHER_EXE);
  const std::vector<uint8_t> archive = BuildTestZip(entries).bytes;
  image.insert(image.end(), archive.begin(), archive.end());
  const std::string game = m_folder / "game";
  WriteBytes(game, image);
  ASSERT_EQ(chmod(game.c_str(), 0755), 0);

  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(game, m_folder));
  WindowInfo window;
  EXPECT_TRUE(Desktop().WaitForWindow(launcher.Pid(), u8"鏄熼櫒", &window)) << launcher.StandardError();
}

}  // namespace
