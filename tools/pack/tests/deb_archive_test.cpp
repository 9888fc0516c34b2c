// The formats `deb` writes a package in, checked against published test
// vectors (MD5) and against the system's own readers where there are any
// (tar, ar, gzip through zlib); and the command's refusals.

#include <gtest/gtest.h>
#include <zlib.h>

#include "commands.h"
#include "deb_archive.h"
#include "pack_test_support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// MD5 appends at least 9 bytes, a marker and an 8-byte length, and fills up to a multiple of 64.
// 55 + 9 is exactly one block, 56 + 9 = 65 needs a second, and 64 bytes leave a block of padding
// alone.
TEST(DebArchive, Md5OfTheRfcVectorsAndBlockEdges) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // 55, 56 and 64 bytes: the length fits the last block, just does not, a whole block.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(Bytes(c.first)), c.second) << c.first.size() << " bytes";
}

TEST(DebArchive, ArLayoutAsDpkgReadsIt) {
  // The 7 is the time stamp and shows up in the second column of the header. The three members
  // cover an even length, an odd one and an empty one.
  const std::vector<uint8_t> ar =
      BuildAr({{"debian-binary", Bytes("2.0\n")}, {"odd", Bytes("x")}, {"z", {}}}, 7);
  const std::string text(ar.begin(), ar.end());
  ASSERT_EQ(text.substr(0, 8), "!<arch>\n");
  // A member header is always 60 bytes: name 16, time 12, owner 6, group 6, mode 8, size 10 and a
  // 2-byte end mark. The spaces in the string are therefore part of the check.
  EXPECT_EQ(text.substr(8, 60), "debian-binary   7           0     0     100644  4         `\n");
  EXPECT_EQ(text.substr(68, 4), "2.0\n");
  // An odd member is padded with a line feed to an even length.
  EXPECT_EQ(text.substr(72 + 60, 2), "x\n");
  // The 8-byte magic, three headers, 4 bytes of data and 1 byte padded to 2 make 194; the empty
  // member adds nothing beyond its header.
  EXPECT_EQ(ar.size(), 8u + 3 * 60 + 4 + 2);
}

TEST(DebArchive, GzipReadsBackWithZlib) {
  const std::vector<uint8_t> data = Bytes(std::string(10000, 'q') + "end");
  std::vector<uint8_t> gz;
  ASSERT_TRUE(Gzip(data, gz));
  ASSERT_GE(gz.size(), 10u);
  EXPECT_EQ(gz[0], 0x1F);
  EXPECT_EQ(gz[1], 0x8B);
  // No time, Unix: the same bytes from the Windows tool.
  EXPECT_EQ(std::vector<uint8_t>(gz.begin() + 4, gz.begin() + 8), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(gz[9], 3);
  z_stream z{};
  // 15 is the largest window and the added 16 makes zlib accept a gzip wrapper only, so a bare
  // zlib stream would fail here.
  ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  // 16 bytes of spare room let output that is too long show up as a wrong size.
  std::vector<uint8_t> back(data.size() + 16);
  z.next_in = gz.data();
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = back.data();
  z.avail_out = static_cast<uInt>(back.size());
  // Input and output are both complete, so one call is enough. Z_STREAM_END also means that zlib
  // found the CRC and length in the trailer to match.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  back.resize(z.total_out);
  inflateEnd(&z);
  EXPECT_EQ(back, data);
}

TEST(DebArchive, TarPathsThatDoNotFitAreRefused) {
  std::vector<uint8_t> tar;
  // 101 bytes is one more than ustar's name field holds, and the only '/' comes before it, so no
  // split can help.
  const std::string longName(101, 'n');
  EXPECT_FALSE(BuildTar({{"./" + longName, 0644, {}}}, 0, tar));
  // Over 100 bytes but splittable at a '/' into ustar's prefix and name.
  EXPECT_TRUE(BuildTar({{"./" + std::string(120, 'p') + "/name", 0644, Bytes("x")}}, 0, tar));
  EXPECT_EQ(tar.size() % 512, 0u);
}

#ifndef _WIN32
TEST(DebArchive, TarListsAsTheSystemsTarReadsIt) {
  ScratchDir dir;
  // 131 bytes in all, so the system's tar has to join prefix and name again to list it.
  const std::string deep = "./" + std::string(120, 'p') + "/file.txt";
  std::vector<uint8_t> tar;
  // The entries ending in '/' carry no data and must be listed as directories, with a leading d.
  ASSERT_TRUE(BuildTar({{"./", 0755, {}},
                        {"./usr/", 0755, {}},
                        {"./usr/games/x", 0555, Bytes("#!/bin/sh\n")},
                        {deep, 0644, Bytes("hi")}},
                       1700000000, tar));
  WriteBytes(dir / "t.tar", tar);
  std::string out;
  // The locale and time zone are fixed because the expected lines contain a formatted date:
  // 1700000000 is 2023-11-14 22:13:20 in UTC.
  ASSERT_EQ(RunProgram("LC_ALL=C TZ=UTC tar -tvf '" + (dir / "t.tar") + "'", out), 0) << out;
  EXPECT_NE(out.find("drwxr-xr-x root/root         0 2023-11-14 22:13 ./usr/\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-r-xr-xr-x root/root        10 2023-11-14 22:13 ./usr/games/x\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find(deep), std::string::npos) << out;
}
#endif

// The launcher is a Windows image in every case, yet the first two end with 2 and not 1: a bad
// argument decides the exit code before the kind of launcher does.
TEST(DebCommand, RefusesBadNamesAndWindowsLaunchers) {
  ScratchDir dir;
  WriteBytes(dir / "launcher.exe", BuildPeImage(PeLayout{}));
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"deb", "--exe", dir / "launcher.exe", "--package", "My_Game", "--maintainer", "A <a@b.c>", "-o",
        dir / "x.deb"},
       2,
       "is no Debian package name"},
      {{"deb", "--exe", dir / "launcher.exe", "--package", "mygame", "--maintainer", "nobody", "-o",
        dir / "x.deb"},
       2,
       "--maintainer must read"},
      {{"deb", "--exe", dir / "launcher.exe", "--package", "mygame", "--maintainer", "A <a@b.c>", "-o",
        dir / "x.deb"},
       1,
       "not a Linux launcher (PE32)"},
      {{"deb", "--exe", dir / "launcher.exe", "-o", dir / "x.deb"},
       2,
       "deb needs --exe, --package, --maintainer and -o"},
  };
  for (const auto& c : cases) {
    CommandOutput output;
    EXPECT_EQ(RunCli(c.args, output), c.code) << output.err;
    EXPECT_NE(output.err.find(c.message), std::string::npos) << output.err;
    // A refusal must leave no package behind. The folder is shared by all cases, so a file written
    // by one would fail the later ones too.
    EXPECT_FALSE(FileExists(dir / "x.deb"));
  }
}

}  // namespace
