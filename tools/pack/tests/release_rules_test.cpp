// The rules under release's code-signing command and version checks: how
// the command's arguments are made, how an argument survives the Windows
// command line, which version texts a release writes.

#include <gtest/gtest.h>

#include "release_rules.h"
#include "run_program.h"

namespace {

TEST(CodeSignArguments, PlaceholdersOrThePathLast) {
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> expected;
    bool writesCopy;
  };
  const Case cases[] = {
      {{"signtool", "sign", "/fd", "SHA256"},
       {"signtool", "sign", "/fd", "SHA256", "C:/r/My Game.exe"},
       false},
      {{"osslsigncode", "sign", "-in", "{file}", "-out", "{out}"},
       {"osslsigncode", "sign", "-in", "C:/r/My Game.exe", "-out", "C:/r/My Game.exe.signed"},
       true},
      {{"signer", "--input={file}", "-n"}, {"signer", "--input=C:/r/My Game.exe", "-n"}, false},
      {{"signer", "{file}", "{file}"}, {"signer", "C:/r/My Game.exe", "C:/r/My Game.exe"}, false},
      {{"signer", "{File}"}, {"signer", "{File}", "C:/r/My Game.exe"}, false},  // names are exact
  };
  for (const Case& c : cases) {
    bool writesCopy = false;
    EXPECT_EQ(CodeSignArguments(c.command, "C:/r/My Game.exe", "C:/r/My Game.exe.signed", writesCopy),
              c.expected);
    EXPECT_EQ(writesCopy, c.writesCopy);
  }
  // A path that itself reads like a placeholder is put in as it is.
  bool writesCopy = false;
  EXPECT_EQ(
      CodeSignArguments({"signer", "-in", "{file}"}, "/r/{out}/a.exe", "/r/{out}/a.exe.signed", writesCopy),
      (std::vector<std::string>{"signer", "-in", "/r/{out}/a.exe"}));
  EXPECT_FALSE(writesCopy);
}

TEST(CodeSignArguments, ReadsOneArgumentPerLine) {
  EXPECT_EQ(ReadCodeSignLines("# signer\r\nsigntool\r\n\r\nsign\n/d\nMy Game\n#x\n{file}"),
            (std::vector<std::string>{"signtool", "sign", "/d", "My Game", "{file}"}));
  EXPECT_TRUE(ReadCodeSignLines("\n# only a comment\n").empty());
}

// Each expected text is what CommandLineToArgvW reads back as the
// argument; the cases are the ones its rules treat specially.
TEST(QuoteWindowsArgument, RoundTripsThroughTheRuntimesParser) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"My Game.exe", "\"My Game.exe\""},
      {"C:\\dir\\", "C:\\dir\\"},              // no quoting: backslashes literal
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // trailing backslashes doubled before the quote
      {"say \"hi\"", "\"say \\\"hi\\\"\""},    // quotes escaped
      {"a\\\"b", "\"a\\\\\\\"b\""},            // a backslash before a quote: doubled, plus the escape
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteWindowsArgument(c.first), c.second) << c.first;
}

TEST(ReleaseVersion, OnlyMajorMinorInDigits) {
  for (const char* good : {"1.0", "1.10", "12.345", "0.1"}) EXPECT_TRUE(IsPlainVersion(good)) << good;
  for (const char* bad : {"", "1", "1.", ".1", "v1.1", "1.1.2", "1.1 ", " 1.1", "1.-1", "1,1"})
    EXPECT_FALSE(IsPlainVersion(bad)) << bad;
  // A version file's line may go on after the two numbers.
  for (const char* good : {"1.0", "1.10", "1.1.2", "1.1 beta"}) EXPECT_TRUE(StartsWithVersion(good)) << good;
  for (const char* bad : {"", "v1.1", "1", "1.", ".1", " 1.1",
                          "\xEF\xBB\xBF"
                          "1.1",
                          "-1.0"})
    EXPECT_FALSE(StartsWithVersion(bad)) << bad;
}

TEST(RunProgram, BatchFilesAreNamed) {
  for (const char* batch : {"sign.bat", "C:/x/SIGN.CMD", "a.Bat"})
    EXPECT_TRUE(IsWindowsBatchFile(batch)) << batch;
  for (const char* program : {"signtool.exe", "bat", "sign.bat.exe", "osslsigncode"})
    EXPECT_FALSE(IsWindowsBatchFile(program)) << program;
}

}  // namespace
