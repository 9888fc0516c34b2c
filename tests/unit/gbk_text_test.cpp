#include "config/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

#include "config/launcher_config.h"

namespace {

// A code page without double-byte characters, as a Win32 caller's predicate
// would answer on a Western system.
bool NoLeadBytes(unsigned char) { return false; }

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(IsGbkLeadByte, EightyOneToFE) {
  EXPECT_FALSE(IsGbkLeadByte(0x80));
  EXPECT_TRUE(IsGbkLeadByte(0x81));
  EXPECT_TRUE(IsGbkLeadByte(0xFE));
  EXPECT_FALSE(IsGbkLeadByte(0xFF));
  EXPECT_FALSE(IsGbkLeadByte('\\'));
}

TEST(CutText, AtMostLimitBytesNeverHalfACharacter) {
  const struct {
    const char* description;
    std::string text;
    size_t limit;
    std::string expected;
  } cases[] = {
      {"fits", "abc", 3, "abc"},
      {"limit 0", "abc", 0, ""},
      {"pair across the limit goes whole", "a\xD6\xD0", 2, "a"},
      {"pair ending at the limit stays", "a\xD6\xD0z", 3, "a\xD6\xD0"},
      // 63 bytes of a tray tip: 31 characters, not 31 and a half.
      {"tray tip of GBK text: 31 characters, not 31 and a half", Repeat("\xD6\xD0", 32), 63,
       Repeat("\xD6\xD0", 31)},
      {"lead byte as the last byte stands alone", "ab\xD6", 3, "ab\xD6"},
      {"trail bytes are walked, never searched", "\xB0\xA1\xB0\xA1\xB0\xA1", 5, "\xB0\xA1\xB0\xA1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutText(c.text, c.limit), c.expected) << c.description;
  }
  // The system's predicate decides: without double-byte characters every
  // byte is one.
  EXPECT_EQ(CutText("a\xD6\xD0", 2, &NoLeadBytes), "a\xD6");
}

TEST(ExecutableStem, FileNameWithoutFolderAndLastExtension) {
  const struct {
    const char* description;
    const char* path;
    const char* stem;
  } cases[] = {
      {"last full stop only", "C:\\games\\Game.Client.exe", "Game.Client"},
      {"full stop in a folder name", "C:\\my.games\\client", "client"},
      {"full stop in a folder, none in the name", "C:\\v1.2\\launcher", "launcher"},
      {"no folder", "client.exe", "client"},
      {"extension only", "C:\\games\\.exe", ""},
      {"empty", "", ""},
      // GBK characters whose second byte is 0x5C, the byte of '\': no
      // separator, in the name or at its start.
      {"0x5C trail bytes in the name", "C:\\games\\\xB0\x5C\xB1\x5C.exe", "\xB0\x5C\xB1\x5C"},
      {"name starting with such a character", "D:\\\xD3\x5Cgame.exe", "\xD3\x5Cgame"},
      {"folder ending with such a character", "D:\\\xD3\x5C\\game.exe", "game"},
      {"only such a character", "\xB0\x5C.exe", "\xB0\x5C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExecutableStem(c.path), c.stem) << c.description;
  }
  // Where the system has no double-byte characters, 0x5C is a separator.
  EXPECT_EQ(ExecutableStem("C:\\\xB0\x5Cgame.exe", &NoLeadBytes), "game");
}

TEST(ProgramName, InitnameElseTheExecutableStem) {
  EXPECT_EQ(ProgramName("My Game", "C:\\games\\launcher.exe"), "My Game");
  EXPECT_EQ(ProgramName("N.exe", "C:\\games\\launcher.exe"), "N.exe");  // initname is taken as it is
  EXPECT_EQ(ProgramName("", "C:\\games\\\xB0\x5C.exe"), "\xB0\x5C");
}

}  // namespace
