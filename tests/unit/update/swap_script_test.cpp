#include "update/swap_script.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// The script's lines joined with the CR LF every line ends with.
std::string ScriptLines(std::initializer_list<std::string> lines) {
  std::string script;
  for (const std::string& line : lines) {
    script += line + "\r\n";
  }
  return script;
}

const char kPingLine[] = "@ping 127.0.0.1 -n 2 -w 1000 > nul ";

}  // namespace

TEST(BuildSwapScript, PlainPathsGiveTheFourLinesByteForByte) {
  const std::string script =
      BuildSwapScript("C:\\Games\\launcher.exe", "C:\\Games\\-5launcher.exe");
  EXPECT_EQ(script,
            "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n"
            "rename \"C:\\\\Games\\\\launcher.exe\" \"Launcher_back_up.exe\"\r\n"
            "rename  \"C:\\\\Games\\\\-5launcher.exe\" \"launcher.exe\"\r\n"
            "\"C:\\\\Games\\\\launcher.exe\"\r\n");
}

TEST(BuildSwapScript, QuotesPathsWithSpaces) {
  EXPECT_EQ(
      BuildSwapScript("C:\\Program Files\\My Game\\my game.exe", "D:\\down loads\\77my game.exe"),
      ScriptLines({
          kPingLine,
          R"(rename "C:\\Program Files\\My Game\\my game.exe" "Launcher_back_up.exe")",
          R"(rename  "D:\\down loads\\77my game.exe" "my game.exe")",
          R"("C:\\Program Files\\My Game\\my game.exe")",
      }));
}

TEST(BuildSwapScript, LeavesA5CTrailByteOfGbkAlone) {
  // 0xB0 0x5C is one GBK character; its second byte is the byte of '\'. The
  // executable sits in a folder of that name and carries it in its own name.
  const std::string gbk = "\xB0\x5C";
  const std::string exe = "C:\\" + gbk + "\\" + gbk + ".exe";
  const std::string download = "C:\\" + gbk + "\\9" + gbk + ".exe";
  EXPECT_EQ(BuildSwapScript(exe, download),
            ScriptLines({
                kPingLine,
                "rename \"C:\\\\" + gbk + "\\\\" + gbk + ".exe\" \"Launcher_back_up.exe\"",
                "rename  \"C:\\\\" + gbk + "\\\\9" + gbk + ".exe\" \"" + gbk + ".exe\"",
                "\"C:\\\\" + gbk + "\\\\" + gbk + ".exe\"",
            }));
}

TEST(BuildSwapScript, DoublesPercentSignsSoNothingIsExpanded) {
  EXPECT_EQ(BuildSwapScript("C:\\100%\\%PATH%.exe", "C:\\100%\\1%PATH%.exe"),
            ScriptLines({
                kPingLine,
                R"(rename "C:\\100%%\\%%PATH%%.exe" "Launcher_back_up.exe")",
                R"(rename  "C:\\100%%\\1%%PATH%%.exe" "%%PATH%%.exe")",
                R"("C:\\100%%\\%%PATH%%.exe")",
            }));
}

TEST(EscapeScriptPath, WalksDoubleByteCharactersFromTheStart) {
  struct Case {
    const char* name;
    std::string path;
    std::string escaped;
  };
  const Case cases[] = {
      {"plain", "a\\b", "a\\\\b"},
      {"trailing separator", "C:\\", "C:\\\\"},
      {"5C trail byte", "\xB0\x5C\\x", "\xB0\x5C\\\\x"},
      // 0x81 0x81 is a character whose trail byte is itself a lead byte; the
      // 0x5C after it is a separator of its own.
      {"lead-valued trail byte", "\x81\x81\\", "\x81\x81\\\\"},
      {"lead byte at the end", "a\\\xB0", "a\\\\\xB0"},
      {"percent", "50%", "50%%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeScriptPath(c.path), c.escaped);
  }
}

TEST(EscapeScriptPath, FollowsTheGivenLeadByteRule) {
  // Under a single-byte code page 0xB0 is a character of its own and the
  // 0x5C after it is a separator.
  const LeadBytePredicate singleByte = [](unsigned char) { return false; };
  EXPECT_EQ(EscapeScriptPath("\xB0\x5C"
                             "a",
                             singleByte),
            "\xB0\x5C\x5C"
            "a");
  EXPECT_EQ(PathFileName("x\\\xB0\x5C"
                         "a",
                         singleByte),
            "a");
  EXPECT_EQ(PathFileName("x\\\xB0\x5C"
                         "a"),
            "\xB0\x5C"
            "a");
}

TEST(SwapScriptPath, PutsTheScriptInTheGivenDirectory) {
  EXPECT_EQ(SwapScriptPath("C:\\Games"), "C:\\Games\\Launcher_update.bat");
}

struct PlaceCase {
  const char* name;
  const char* exePath;
  const char* downloadPath;
  const char* expected;  // "" when the download may stay
};

class DownloadPlaceForSwapTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DownloadPlaceForSwapTest, PutsTheDownloadBesideTheExecutable) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(DownloadPlaceForSwap(c.exePath, c.downloadPath), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadPlaceForSwapTest,
    ::testing::Values(
        PlaceCase{"same_folder", "C:\\Games\\My Game\\game.exe", "C:\\Games\\My Game\\123game.exe", ""},
        PlaceCase{"same_folder_other_case", "C:\\Games\\game.exe", "c:\\GAMES\\123game.exe", ""},
        PlaceCase{"working_directory_elsewhere", "C:\\Games\\game.exe", "C:\\Users\\p\\Desktop\\123game.exe",
                  "C:\\Games\\123game.exe"},
        PlaceCase{"subfolder_is_another_folder", "C:\\Games\\game.exe", "C:\\Games\\old\\123game.exe",
                  "C:\\Games\\123game.exe"},
        // "\xb1\x5c" is one GBK character whose second byte is '\'; "\xb1\x7c"
        // differs from it only in that byte, which no case rule may touch.
        PlaceCase{"gbk_trail_byte_is_a_backslash", "C:\\\xb1\x5c\\game.exe", "C:\\\xb1\x5c\\9game.exe", ""},
        PlaceCase{"gbk_trail_bytes_differ_as_letters", "C:\\\xb1\x41\\game.exe", "C:\\\xb1\x61\\9game.exe",
                  "C:\\\xb1\x41\\9game.exe"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });
