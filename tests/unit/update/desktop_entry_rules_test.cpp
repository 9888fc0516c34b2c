// The Linux desktop entry's rules: its file name, the Exec quoting both ways,
// the whole text, and the icon taken from the Windows icon file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/desktop_entry_rules.h"

namespace {

// Runs each name through the current and the old builder. The prefix takes room from the 255-byte
// limit, so a name of 248 - prefix.size() bytes is too long for the current form but still fits
// the old one.
TEST(DesktopEntryFileName, IsTheProgramNameUnderOurPrefixWhenItIsOneFileName) {
  const std::string prefix = kDesktopEntryPrefix;
  struct Case {
    // A std::string, not a char pointer, because one name has a NUL inside that must reach the
    // builder.
    std::string name;
    bool ok;     // the prefixed name
    bool oldOk;  // the name earlier builds wrote
  };
  const Case cases[] = {
      {u8"星陨传说", true, true},
      {"my.game", true, true},
      {"chromium", true, true},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"games/star", false, false},
      {std::string("a\0b", 3), false, false},
      {std::string(247 - prefix.size(), 'x'), true, true},  // 255 bytes with prefix and ".desktop"
      {std::string(248 - prefix.size(), 'x'), false, true},
      {std::string(247, 'x'), false, true},
      {std::string(248, 'x'), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker shows that a refused name leaves the output string as it was.
    std::string fileName = "untouched";
    EXPECT_EQ(BuildDesktopEntryFileName(c.name, fileName), c.ok);
    EXPECT_EQ(fileName, c.ok ? prefix + c.name + ".desktop" : "untouched");
    std::string oldName = "untouched";
    EXPECT_EQ(BuildOldDesktopEntryFileName(c.name, oldName), c.oldOk);
    EXPECT_EQ(oldName, c.oldOk ? c.name + ".desktop" : "untouched");
  }
  // No name of ours is another program's usual entry name.
  std::string chromium;
  ASSERT_TRUE(BuildDesktopEntryFileName("chromium", chromium));
  EXPECT_NE(chromium, "chromium.desktop");
}

TEST(DesktopExecValue, StartsAPathWithAPercentThroughEnvAndReadsBack) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // A percent sign is doubled and also brings in the leading env, unless the path has an equals
  // sign as well. The directory called env shows that the word inside a path changes nothing.
  const Case cases[] = {
      {"/home/p/games/star", "\"/home/p/games/star\""},
      {"/home/p/100%/star", "env \"/home/p/100%%/star\""},
      {"/home/p/%f %U/star", "env \"/home/p/%%f %%U/star\""},
      {"/home/p/env/star", "\"/home/p/env/star\""},
      // env would take this one for a variable.
      {"/home/p/a=b%/star", "\"/home/p/a=b%%/star\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DesktopExecValue(c.path), c.exec);
    std::string program;
    // The reader has to undo both steps: skip the leading env and turn each doubled percent back
    // into one.
    ASSERT_TRUE(DesktopExecProgram(DesktopExecValue(c.path), program));
    EXPECT_EQ(program, c.path);
  }
}

TEST(DesktopExec, QuotesEveryPathSoThatItReadsBack) {
  const std::string paths[] = {
      "/home/p/games/star", "/home/p/my games/star game", "/home/p/\"quoted\"/a`b`/$HOME/back\\slash",
      "/home/p/100%/%f",    u8"/home/p/桌面/星陨传说",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string quoted = QuoteDesktopExecArgument(path);
    // Quotes are expected even around the first path, which has no character that needs them.
    EXPECT_EQ(quoted.front(), '"');
    EXPECT_EQ(quoted.back(), '"');
    std::string program;
    ASSERT_TRUE(DesktopExecProgram(quoted, program));
    EXPECT_EQ(program, path);
    // Arguments after the program do not count.
    ASSERT_TRUE(DesktopExecProgram(quoted + " %U --x", program));
    EXPECT_EQ(program, path);
  }
  // The space stays as it is inside the quotes, the dollar sign gets a backslash and the percent
  // sign is doubled.
  EXPECT_EQ(QuoteDesktopExecArgument("/a b/$x%"), "\"/a b/\\$x%%\"");
}

TEST(DesktopExec, ReadsEntriesOthersWrote) {
  struct Case {
    const char* exec;
    bool ok;
    const char* program;
  };
  // A bare env in front is skipped only when a program follows it directly. With LANG=C next, with
  // nothing next, or with env given by its full path, env itself is the program. An unclosed
  // quote, blank text and an empty quoted program are all refused.
  const Case cases[] = {
      {"/usr/games/star --full", true, "/usr/games/star"},
      {"  /usr/games/star", true, "/usr/games/star"},
      {"/opt/100%%/star %f", true, "/opt/100%/star"},
      {"\"/opt/star game\"", true, "/opt/star game"},
      {"\"/opt/star", false, ""},
      {"", false, ""},
      {"   ", false, ""},
      {"\"\" /x", false, ""},
      {"env \"/opt/100%%/star\"", true, "/opt/100%/star"},
      {"env /usr/games/star --x", true, "/usr/games/star"},
      {"env LANG=C /usr/games/star", true, "env"},
      {"env", true, "env"},
      {"/usr/bin/env /usr/games/star", true, "/usr/bin/env"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    std::string program;
    EXPECT_EQ(DesktopExecProgram(c.exec, program), c.ok);
    // Refused rows expect an empty string, which is also what program holds before the call.
    EXPECT_EQ(program, c.program);
  }
}

TEST(DesktopEntryText, EscapesValuesOnTopOfTheExecQuoting) {
  DesktopEntryFields fields;
  // The leading space must come out as \s and the tab as \t.
  fields.name = u8" 星陨\t传说";
  fields.exePath = "/g/a\\b/star";
  // The working directory is not an Exec argument, so its backslash is escaped for the key file
  // only: two in the file, against four in Exec.
  fields.workDir = "/g/a\\b";
  fields.iconPath = "/h/.local/share/icons/x.png";
  // A backslash in a quoted Exec argument is escaped once for the quoting
  // and once more for the key file: four in the file.
  EXPECT_EQ(DesktopEntryText(fields),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            u8"Name=\\s星陨\\t传说\n"
            "Exec=\"/g/a\\\\\\\\b/star\"\n"
            "Path=/g/a\\\\b\n"
            "Icon=/h/.local/share/icons/x.png\n"
            "Terminal=false\n"
            "Categories=Game;\n");
}

// An icon file: the header, then one directory entry per picture, then the
// pictures' bytes.
struct IcoPicture {
  // A side of 0 stands for 256 in an icon file, so a 0 by 0 picture is the largest there can be.
  uint8_t width;
  uint8_t height;
  bool png;
  uint32_t claimedSize = 0;  // 0: the real size
};
// The count is passed apart from the pictures so that the header can claim more entries than are
// written. Offsets follow the real number: with two pictures the data starts at 6 + 16 * 2 = 38.
std::vector<uint8_t> BuildIco(const std::vector<IcoPicture>& pictures, uint16_t count) {
  const auto put16 = [](std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto put32 = [&](std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  };
  std::vector<uint8_t> out;
  put16(out, 0);
  put16(out, 1);
  put16(out, count);
  std::vector<uint8_t> data;
  const uint32_t dataStart = static_cast<uint32_t>(6 + 16 * pictures.size());
  for (const IcoPicture& p : pictures) {
    std::vector<uint8_t> bytes;
    if (p.png) bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Resizing keeps the PNG signature and fills the rest with the width. A PNG of width 32 is 72
    // bytes long and ends in the byte 32, which is how the test tells which picture was found.
    bytes.resize(40 + p.width, p.width);  // distinct contents per picture
    out.push_back(p.width);
    out.push_back(p.height);
    out.insert(out.end(), {0, 0, 1, 0, 32, 0});
    put32(out, p.claimedSize ? p.claimedSize : static_cast<uint32_t>(bytes.size()));
    // Offsets count from the start of the file, and data holds only the earlier pictures at this
    // point.
    put32(out, dataStart + static_cast<uint32_t>(data.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(LargestPngInIco, TakesTheLargestPngThatLiesInTheFile) {
  struct Case {
    const char* what;
    std::vector<IcoPicture> pictures;
    int count;     // -1: as many as pictures
    int expected;  // index of the picture found, -1: none
  };
  // The picture claiming 1 << 20 bytes does not fit in the file, so the smaller one that fits is
  // expected. A count of 500 needs a directory of 6 + 16 * 500 = 8006 bytes; the file is only 94
  // bytes long, and it is refused although its first entry is sound.
  const Case cases[] = {
      {"largest of several", {{16, 16, false}, {32, 32, true}, {0, 0, true}, {48, 48, true}}, -1, 2},
      {"a larger bitmap does not count", {{0, 0, false}, {32, 32, true}}, -1, 1},
      {"bitmaps only", {{16, 16, false}, {32, 32, false}}, -1, -1},
      {"the largest runs past the end", {{32, 32, true}, {0, 0, true, 1u << 20}}, -1, 0},
      {"directory longer than the file", {{32, 32, true}}, 500, -1},
      {"no pictures", {}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> ico =
        BuildIco(c.pictures, static_cast<uint16_t>(c.count < 0 ? c.pictures.size() : c.count));
    size_t offset = 0;
    size_t length = 0;
    ASSERT_EQ(LargestPngInIco(ico.data(), ico.size(), offset, length), c.expected >= 0);
    // With no picture expected, offset and length carry no promise, and index -1 must not reach
    // the lookup below.
    if (c.expected < 0) continue;
    const uint8_t width = c.pictures[static_cast<size_t>(c.expected)].width;
    EXPECT_EQ(length, 40u + width);
    // The last byte ties offset and length together: if either were off, this would read another
    // picture's fill, a header byte or past the end.
    EXPECT_EQ(ico[offset + length - 1], width);
  }
  // Only the type word differs from what BuildIco writes, 2 in place of 1.
  const uint8_t notIco[] = {0, 0, 2, 0, 1, 0};  // a cursor file
  size_t offset = 0;
  size_t length = 0;
  EXPECT_FALSE(LargestPngInIco(notIco, sizeof(notIco), offset, length));
  EXPECT_FALSE(LargestPngInIco(nullptr, 0, offset, length));
}

}  // namespace
