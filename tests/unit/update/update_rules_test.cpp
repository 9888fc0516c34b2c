/*
 * Checks the rules an update check follows: forming the server URL, judging redirects, reading a
 * version line, comparing versions, naming the download and sizing its reads. Nearly every test is
 * a table of inputs and expected results, run in a loop that traces or streams the failing input.
 * The version tests follow the data's path: ReadFirstLine cuts a line out of raw bytes,
 * ParseVersion turns it into two numbers, and IsNewerVersion compares two such pairs. The inputs
 * are literals and built strings, so these tests need no server or file.
 */
#include "update/update_rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(BuildServerUrl, FormsTheUrlFromServerPortAndPath) {
  struct Case {
    const char* server;
    int32_t port;
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"update.example.com", 8080, "/ver.txt", "http://update.example.com:8080/ver.txt"},
      {"update.example.com", 80, "/ver.txt", "http://update.example.com:80/ver.txt"},
      {"http://update.example.com", 80, "/v", "http://update.example.com:80/v"},
      {"HtTP://Update.example.com", 80, "/v", "HtTP://Update.example.com:80/v"},
      {"https://update.example.com", 443, "/v", "https://update.example.com:443/v"},
      {"HTTPS://update.example.com", 8443, "/v", "HTTPS://update.example.com:8443/v"},
      {"https:/update.example.com", 443, "/v", "http://https:/update.example.com:443/v"},
      {"ftp://update.example.com", 21, "/v", "http://ftp://update.example.com:21/v"},
      {"http:/x", 80, "/v", "http://http:/x:80/v"},
      {"http:", 80, "/v", "http://http::80/v"},
      {"update.example.com/", 80, "/v", "http://update.example.com/:80/v"},
      {"update.example.com", 80, "", "http://update.example.com:80"},
      {"update.example.com", 80, "v.txt", "http://update.example.com:80v.txt"},
      {"update.example.com", -1, "/v", "http://update.example.com:-1/v"},
      {"update.example.com", INT32_MIN, "/v", "http://update.example.com:-2147483648/v"},
      {"", 80, "/v", ""},
  };
  for (const Case& c : cases) {
    // The s suffix makes the middle piece a std::string; two plain char pointers could not be
    // added.
    SCOPED_TRACE(c.server + " "s + c.path);
    EXPECT_EQ(BuildServerUrl(c.server, c.port, c.path), c.url);
  }
}

TEST(ServerPort, IsHttpsPortForAnHttpsServerWithoutAPortLine) {
  struct Case {
    const char* server;
    bool https;
    int32_t port;
  };
  const Case cases[] = {
      {"https://update.example.com", true, 443}, {"HtTpS://update.example.com", true, 443},
      {"http://update.example.com", false, 80},  {"update.example.com", false, 80},
      {"https:update.example.com", false, 80},   {"", false, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(IsHttpsServer(c.server), c.https);
    EXPECT_EQ(DefaultServerPort(c.server), c.port);
  }
}

// The target's scheme decides first: neither http nor https is NotWeb, whatever the origin. The
// origin matters only for an http target, which is a Downgrade when coming from https. A relative
// target is not resolved against the origin, so it is NotWeb too.
TEST(JudgeRedirect, FollowsWithinHttpAndHttpsButNeverDownToHttp) {
  struct Case {
    const char* from;
    const char* to;
    RedirectVerdict verdict;
  };
  const Case cases[] = {
      {"http://a.example/v", "https://cdn.example/v", RedirectVerdict::Follow},
      {"http://a.example/v", "http://b.example/v", RedirectVerdict::Follow},
      {"https://a.example/v", "https://cdn.example/v", RedirectVerdict::Follow},
      {"https://a.example/v", "HTTPS://cdn.example/v", RedirectVerdict::Follow},
      {"https://a.example/v", "http://cdn.example/v", RedirectVerdict::Downgrade},
      {"HTTPS://a.example/v", "Http://a.example/v", RedirectVerdict::Downgrade},
      {"http://a.example/v", "file:///etc/passwd", RedirectVerdict::NotWeb},
      {"https://a.example/v", "ftp://a.example/v", RedirectVerdict::NotWeb},
      {"http://a.example/v", "/relative/v", RedirectVerdict::NotWeb},
      {"http://a.example/v", "", RedirectVerdict::NotWeb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> "s + c.to);
    EXPECT_EQ(JudgeRedirect(c.from, c.to), c.verdict);
  }
  // Being in the 3xx range is not enough: 300, 304, 305 and 306 are expected to be refused below.
  for (const unsigned long long status : {301ull, 302ull, 303ull, 307ull, 308ull})
    EXPECT_TRUE(IsRedirectStatus(status)) << status;
  for (const unsigned long long status : {200ull, 300ull, 304ull, 305ull, 306ull, 309ull, 404ull})
    EXPECT_FALSE(IsRedirectStatus(status)) << status;
}

// Whichever separator comes last wins, so mixed paths work both ways round. A path that ends in a
// separator gives an empty name.
TEST(UrlFileName, TakesTheTextAfterTheLastSlashOrBackslash) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The last literal is split after \x5C because the c of "c.exe" is a hex digit and would
  // otherwise become part of the escape.
  const Case cases[] = {
      {"/update/launcher.exe", "launcher.exe"},
      {"launcher.exe", "launcher.exe"},
      {"", ""},
      {"/update/", ""},
      {"a/b\\c.exe", "c.exe"},
      {"a\\b/c.exe", "c.exe"},
      {"/a.b/c", "c"},
      // Byte by byte: a double-byte character's 0x5C trail byte counts too.
      {"/\xB0\x5C"
       "c.exe",
       "c.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(UrlFileName(c.path), c.name);
  }
}

// Dots separate the parts and empty parts are skipped, so "1..2" reads as 1 and 2. Each part takes
// leading blanks, a sign and digits, and stops at the first other character; without digits it is
// 0, which is why "v1.2" gives 0 and 2. Values too large for 32 bits are clamped to the nearest
// limit.
TEST(ParseVersion, ReadsMajorAndMinorAsDecimals) {
  struct Case {
    std::string text;
    int32_t major;
    int32_t minor;
  };
  const Case cases[] = {
      {"1.2", 1, 2},
      {"1.10", 1, 10},
      {"2", 2, 0},
      {"", 0, 0},
      {"1.2.5", 1, 2},
      {"1..2", 1, 2},
      {".1.2.", 1, 2},
      {"...", 0, 0},
      {"v1.2", 0, 2},
      {"\xEF\xBB\xBF"
       "3.4",
       0, 4},
      {"-1.0", -1, 0},
      {"+3.-4", 3, -4},
      {" \t3. 7", 3, 7},
      {"3x.7y", 3, 7},
      {"01.009", 1, 9},
      {"99999999999.-99999999999", INT32_MAX, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const UpdateVersion v = ParseVersion(c.text);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
  }
}

TEST(IsNewerVersion, ComparesTheServerLineWithTheLocalSetting) {
  struct Case {
    const char* local;
    const char* server;
    bool newer;
  };
  const Case cases[] = {
      {"1.9", "1.10", true},  // parts are numbers, not text
      {"1.10", "1.9", false},
      {"1.9", "2", true},  // the server's minor is not looked at
      {"2.9", "1.99", false},
      {"1.2", "1.2.5", false},  // third part ignored
      {"1.2", "1.2", false},
      {"1.2", "1.3", true},
      {"1.0", "v1.2", false},  // major reads 0
      {"0.1", "v1.2", true},   // ... while its minor still counts
      {"1.0",
       "\xEF\xBB\xBF"
       "2.0",
       false},
      {"0.0", "-1.0", false},
      {"-2.5", "-1.0", true},  // signed comparison
      {"1.0", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local + " vs "s + c.server);
    EXPECT_EQ(IsNewerVersion(ParseVersion(c.local), ParseVersion(c.server)), c.newer);
  }
}

// CR, LF, NUL, the end of the data or the 126th byte ends the line, whichever comes first.
TEST(ReadFirstLine, EndsAtTheFirstLineBreakWithin126Bytes) {
  struct Case {
    const char* name;
    std::string file;
    std::string line;
  };
  const std::string long126(126, '7');
  const Case cases[] = {
      {"CR LF", "1.2\r\n3.4\r\n", "1.2"},
      {"LF", "1.2\n3.4", "1.2"},
      {"CR", "1.2\r3.4", "1.2"},
      {"no line end", "1.2", "1.2"},
      {"empty file", "", ""},
      {"empty first line", "\n1.2", ""},
      {"NUL inside",
       "1.2\0"
       "9"s,
       "1.2"},
      {"126 bytes then LF", long126 + "\n", long126},
      {"126 bytes then CR LF", long126 + "\r\n", long126},
      {"longer than 126", long126 + "89\n", long126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The length is passed separately, so the data needs no terminator and the NUL case hands over
    // its bytes after the NUL as well.
    EXPECT_EQ(ReadFirstLine(c.file.data(), c.file.size()), c.line);
  }
}

TEST(ReadFirstLine, OnlyThe126thByteAndBeforeReachTheVersion) {
  // "1." and 124 zeros fill the window; the 5 after them is cut off.
  const std::string file = "1." + std::string(124, '0') + "5\n";
  // Shows that the uncut text does have minor 5, so the 0 below can only come from the 126-byte
  // window.
  EXPECT_EQ(ParseVersion(file.substr(0, file.size() - 1)).minor, 5);
  const UpdateVersion v = ParseVersion(ReadFirstLine(file.data(), file.size()));
  EXPECT_EQ(v.major, 1);
  EXPECT_EQ(v.minor, 0);
}

// Counts from 0x80000000 up wrap to negative numbers, so the text can start with a minus sign.
TEST(TickCountText, WritesTheCountAsSigned32Bit) {
  struct Case {
    uint32_t ticks;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {123456, "123456"},
      {0x7FFFFFFFu, "2147483647"},
      {0x80000000u, "-2147483648"},
      {0xFFFFFFFFu, "-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TickCountText(c.ticks), c.text);
  }
}

// The tick text and the file name are joined with nothing between them, and the name is what
// follows the last separator of the URL path. An empty URL path leaves the tick text alone as the
// name. The separator is a backslash unless the caller passes another.
TEST(BuildDownloadPath, JoinsDirectoryTickAndFileName) {
  std::string path;
  ASSERT_TRUE(BuildDownloadPath("C:\\Games", "-42", "/update/new.exe", path));
  EXPECT_EQ(path, "C:\\Games\\-42new.exe");
  ASSERT_TRUE(BuildDownloadPath("C:\\Games", "42", "", path));
  EXPECT_EQ(path, "C:\\Games\\42");
  // The Linux client's folder: a backslash there would name a file in the
  // parent folder.
  ASSERT_TRUE(BuildDownloadPath("/home/p/Game", ".u-Ab3xYz-", "/update/launcher.exe", path, '/'));
  EXPECT_EQ(path, "/home/p/Game/.u-Ab3xYz-launcher.exe");
}

TEST(BuildDownloadPath, RefusesPathsBeyond259Bytes) {
  // "C:\" + dir + "\" + "7" + "a.exe": 3 + n + 1 + 1 + 5 bytes.
  const std::string fits = "C:\\" + std::string(259 - 10, 'd');
  std::string path = "untouched";
  ASSERT_TRUE(BuildDownloadPath(fits, "7", "/a.exe", path));
  EXPECT_EQ(path.size(), 259u);

  // A marker value, to show that a refused call leaves the output string as it was. The extra "d"
  // makes the path 260 bytes.
  path = "untouched";
  EXPECT_FALSE(BuildDownloadPath(fits + "d", "7", "/a.exe", path));
  EXPECT_EQ(path, "untouched");
}

// The result is the smaller of the block and what is left plus one: 4000 of 4096 leaves 96, so 97.
// The extra byte lets a caller tell a body of exactly the limit from a longer one. With a limit of
// UINT64_MAX and nothing received, that plus one must not wrap round to 0.
TEST(NextReadSize, AsksForABlockButNeverTwoBytesPastTheLimit) {
  struct Case {
    uint64_t received;
    uint64_t limit;
    uint32_t block;
    uint32_t next;
  };
  const Case cases[] = {
      {0, 4096, 65536, 4097},  // small file: all of it and one byte more
      {4000, 4096, 65536, 97},
      {4096, 4096, 65536, 1},  // exactly at the limit: one byte shows more
      {4097, 4096, 65536, 0},  // past the limit: nothing more is received
      {0, kMaxExecutableDownloadBytes, kDownloadBlockBytes, kDownloadBlockBytes},
      {kMaxExecutableDownloadBytes - 10, kMaxExecutableDownloadBytes, kDownloadBlockBytes, 11},
      {kMaxExecutableDownloadBytes + 1, kMaxExecutableDownloadBytes, kDownloadBlockBytes, 0},
      {0, 0, 65536, 1},  // an empty body is all a zero limit allows
      {0, UINT64_MAX, 65536, 65536},
      {UINT64_MAX, UINT64_MAX, 65536, 1},
      {0, 4096, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.limit));
    EXPECT_EQ(NextReadSize(c.received, c.limit, c.block), c.next);
  }
  EXPECT_EQ(NextReadSize(0, 100), 101u);  // the default block
}

// One to nine digits, a dot and at least one digit are required; what follows is free. Nine digits
// always fit in an int32_t, so an accepted major is not clamped by ParseVersion.
TEST(IsMajorMinorLine, DigitsDotDigitsThenAnything) {
  for (const char* good : {"1.4", "1.10", "0.0", "1.4.2", "1.4 beta", "123456789.1"})
    EXPECT_TRUE(IsMajorMinorLine(good)) << good;
  // Stricter than ParseVersion, which reads usable numbers from " 1.1", "-1.0" and "1..2".
  for (const char* bad : {"", "v1.1",
                          "\xEF\xBB\xBF"
                          "1.1",
                          " 1.1", "1", "1.", ".1", "1..2", "-1.0", "+1.0", "1234567890.1", "1.x"})
    EXPECT_FALSE(IsMajorMinorLine(bad)) << bad;
}
