// `check` on the update settings of [global]: each case starts from a skin
// that checks clean with a complete, good update block, changes one line of
// it, and names the exact finding (or that there is none).

#include <gtest/gtest.h>

#include "commands.h"
#include "pack_test_support.h"
#include "update/update_signature.h"

namespace {

// The generator of P-256: a point on the curve that anyone can write down.
const char kGeneratorX[] = "6B17D1F2E12C4247F8BCE6E563A440F277037D812DEB33A0F4A13945D898C296";
const char kGeneratorY[] = "4FE342E2FE1A7F9B8EE7EB4A7C0F9E162BCE33576B315ECECBB6406837BF51F5";

// Takes two digits at a time, so "6B17" gives the bytes 0x6B and 0x17. The test is i + 1 < size
// rather than i < size - 1, because size() is unsigned and an empty string would wrap round; a
// lone last digit is dropped.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string Base64Of(const std::vector<uint8_t>& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// X followed by Y, 64 hex digits each, makes the 64 bytes a key holds. One side has to be a
// std::string, as two char arrays cannot be joined with +.
std::vector<uint8_t> Generator() { return FromHex(std::string(kGeneratorX) + kGeneratorY); }

// 64 bytes encode to 22 groups of 4, the 88 characters that kUseKeygen speaks of.
std::string GoodKey() { return "updateKey=P256:" + Base64Of(Generator()); }

// The length stays at 64 bytes, so neither the prefix, the base64 nor the size check can reject
// this key and only the curve check is left to do it. The last byte goes from F5 to F4.
std::string OffCurveKey() {
  std::vector<uint8_t> point = Generator();
  point.back() ^= 1;  // y + 1 or y - 1: no longer on the curve with this x
  return "updateKey=P256:" + Base64Of(point);
}

// One byte in front makes 65, the count the KeyWithLeading04 finding quotes. The point behind it
// is still the good one, so the extra byte is the only thing wrong.
std::string WithLeading04() {
  std::vector<uint8_t> point = Generator();
  point.insert(point.begin(), 0x04);
  return "updateKey=P256:" + Base64Of(point);
}

// Lines 19 to 23 of the skin's cg.txt, in [global] after firstUrl; port
// (line 8) is 8080.
constexpr int kFirstUpdateLine = 19;
std::vector<std::string> UpdateBlock() {
  return {"server=updates.example.com", "versionUrl=/game/version.txt", "exeUrl=/game/Game.exe",
          "version=1.3", GoodKey()};
}

struct UpdateCase {
  // Also becomes the test's name in gtest, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int line;  // 19 to 23: the block's line to replace; 0: none
  // The complete new line, key included; not used when line is 0.
  std::string text;
  int exitCode;
  std::string finding;  // the whole finding after "cg.txt:"; "": none about updates
};

// gtest finds this by argument-dependent lookup and prints the name where it would otherwise dump
// the struct's bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

const char kNever[] = "this build will never update";
// Must stay above kUpdateCases: both are built at run time, in the order they stand in the file,
// and the table copies this string.
const std::string kUseKeygen =
    ". Write the line launcher-pack keygen printed: updateKey=P256: and 88 base64 characters";

const UpdateCase kUpdateCases[] = {
    {"AllGood", 0, "", 0, ""},
    {"HttpSchemeInAnyCase", 19, "server=HTTP://updates.example.com", 0, ""},
    {"TwoDigitMinor", 22, "version=1.10", 0, ""},
    {"NoServerNothingElseMatters", 19, "server=", 0, ""},

    {"ServerWithoutKey", 23, "; no key", 0,
     "19: warning: server is set but updateKey is not: this build will never update (it installs "
     "only updates signed for its updateKey, and a build already with players cannot be given "
     "one); add the updateKey= line that launcher-pack keygen prints"},
    {"KeyWithoutPrefix", 23, "updateKey=" + Base64Of(Generator()), 1,
     "23: error: updateKey is not a key the launcher can use: it does not start with \"P256:\"; " +
         std::string(kNever) + kUseKeygen},
    {"KeyNotBase64", 23, "updateKey=P256:not*base64", 1,
     "23: error: updateKey is not a key the launcher can use: what follows \"P256:\" is not "
     "base64; " +
         std::string(kNever) + kUseKeygen},
    {"KeyTooShort", 23, "updateKey=P256:" + Base64Of(FromHex(kGeneratorX)), 1,
     "23: error: updateKey is not a key the launcher can use: it holds 32 bytes, not the 64 of a "
     "P-256 point (X and Y, 32 bytes each); " +
         std::string(kNever) + kUseKeygen},
    {"KeyWithLeading04", 23, WithLeading04(), 1,
     "23: error: updateKey is not a key the launcher can use: it holds 65 bytes, not the 64 of a "
     "P-256 point (X and Y, 32 bytes each); it looks like the point with its leading 04 byte, "
     "which the launcher does not take; " +
         std::string(kNever) + kUseKeygen},
    {"KeyOffTheCurve", 23, OffCurveKey(), 1,
     "23: error: updateKey is not a key the launcher can use: it is not a point on the P-256 "
     "curve, so no signature verifies with it; " +
         std::string(kNever) + kUseKeygen},

    {"ServerHttps", 19, "server=https://updates.example.com", 0, ""},
    {"ServerHttpsInAnyCase", 19, "server=HTTPS://updates.example.com", 0, ""},
    {"ServerOtherScheme", 19, "server=FTP://updates.example.com", 1,
     "19: error: server = \"FTP://updates.example.com\": ftp:// is not supported, the launcher "
     "fetches updates over http or https only (write https://updates.example.com, "
     "http://updates.example.com or the host alone, updates.example.com); as written it would "
     "fetch \"http://FTP://updates.example.com:8080/game/version.txt\""},
    {"VersionUrlWithoutSlash", 20, "versionUrl=game/version.txt", 1,
     "20: error: versionUrl = \"game/version.txt\" does not start with '/': the launcher would "
     "fetch \"http://updates.example.com:8080game/version.txt\"; write the path from the server's "
     "root, e.g. /update/version.txt"},
    {"ExeUrlEmpty", 21, "exeUrl=", 1,
     "21: error: exeUrl is empty: the launcher would fetch \"http://updates.example.com:8080\"; "
     "write the path from the server's root, e.g. /update/MyGame.exe"},
    {"VersionThreeNumbers", 22, "version=1.3.2", 1,
     "22: error: version = \"1.3.2\", not of the form major.minor (two decimal numbers, e.g. "
     "1.3): the launcher reads it as 1.3 and compares that with the version file"},
    {"VersionWithLetter", 22, "version=v1.3", 1,
     "22: error: version = \"v1.3\", not of the form major.minor (two decimal numbers, e.g. 1.3): "
     "the launcher reads it as 0.3 and compares that with the version file"},
    {"VersionOneNumber", 22, "version=2", 1,
     "22: error: version = \"2\", not of the form major.minor (two decimal numbers, e.g. 1.3): the "
     "launcher reads it as 2.0 and compares that with the version file"},
    {"VersionEmpty", 22, "version=", 1,
     "22: error: version is empty, not of the form major.minor (two decimal numbers, e.g. 1.3): "
     "the launcher reads it as 0.0 and compares that with the version file"},
};

class UpdateCaseTest : public ::testing::TestWithParam<UpdateCase> {};

// Builds the skin with one changed line, runs the command in-process and then checks three things:
// the exit code, the text of the finding and the totals. The totals are what make it "exactly
// this" finding, since a second one would change the counts.
TEST_P(UpdateCaseTest, ReportsExactlyThisFinding) {
  const UpdateCase& c = GetParam();
#ifdef _WIN32
  // The Windows tool has no OpenSSL to tell whether the point is on the curve.
  if (std::string(c.name) == "KeyOffTheCurve") GTEST_SKIP();
#endif
  ScratchDir dir;
  WriteGoodSkin(dir.Path());
  std::vector<std::string> lines = GoodConfigLines();
  const std::vector<std::string> block = UpdateBlock();
  lines.insert(lines.begin() + (kFirstUpdateLine - 1), block.begin(), block.end());
  if (c.line != 0) lines.at(static_cast<size_t>(c.line - 1)) = c.text;
  WriteText(dir / "cg.txt", JoinLines(lines));

  CommandOutput output;
  EXPECT_EQ(RunCheckCommand(dir.Path(), output), c.exitCode) << output.out;
  if (c.finding.empty()) {
    // With no finding expected the whole report must be clean, so a complaint about any other
    // setting fails the case as well.
    EXPECT_NE(output.out.find(": 0 errors, 0 warnings - ok"), std::string::npos) << output.out;
  } else {
    // The file name in front and the line feed behind pin both ends of the finding, so a message
    // with words added at its end does not match.
    EXPECT_NE(output.out.find("/cg.txt:" + c.finding + "\n"), std::string::npos) << c.finding << "\n---\n"
                                                                                 << output.out;
    // A case with a finding and exit code 0 can only be a warning. The leading ": " keeps "1
    // error" from matching inside a larger number such as "11 error".
    EXPECT_NE(output.out.find(c.exitCode == 0 ? ": 0 errors, 1 warning" : ": 1 error, 0 warnings"),
              std::string::npos)
        << output.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, UpdateCaseTest, ::testing::ValuesIn(kUpdateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

}  // namespace
