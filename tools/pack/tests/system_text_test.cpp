// cg.txt as pack writes it into one client: per-system keys resolved for
// the system of the executable (line numbers kept, the rest byte for byte),
// UTF-8 converted to GBK or refused with the line that cannot be, and what
// `check` and `list` say about both.

#include <gtest/gtest.h>

#include "cg_for_system.h"
#include "commands.h"
#include "config/launcher_config.h"
#include "elf_image_for_tests.h"
#include "pack_test_support.h"

namespace {

using namespace std::string_literals;

// Feeds cg.txt texts to the functions that prepare them for one client, then to the check, pack
// and list commands, all called inside the test process. The first tables compare the bytes from
// ResolveSystemKeys and ConvertConfigToGbk with literal results. The later fixtures lay out a
// whole skin in a scratch folder, change lines of its cg.txt and look at exit codes and messages.
// SystemPack goes the full way: it packs one skin into a PE and an ELF launcher and reads each
// packed configuration back through LauncherConfig.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
// Keeps NUL bytes, which the cases with text after a NUL depend on.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One input and the complete text expected for each system; since the whole text is compared, line
// breaks and a missing final break count too.
struct ResolveCase {
  const char* name;
  std::string input;
  std::string forWindows;
  std::string forLinux;
};

// gtest finds this by argument-dependent lookup and prints the case's name in failures instead of
// dumping the struct.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

// The rule behind the results: the chosen system's line is rewritten as key=value with the key in
// its plain spelling, and the other system's line is turned into a comment. A plain line is set
// aside only where the system has its own. For Windows, "exeUrl.windows = /g.exe" becomes
// "exeUrl=/g.exe", while "exeUrl=/old" becomes ";launcher-pack windows: exeUrl=/old". Lines are
// replaced one for one, so the line numbers in messages still fit the author's file.
const ResolveCase kResolveCases[] = {
    {"NoSystemKeysUnchanged", "[global]\r\nexeUrl=/a.exe\r\nport=80", "[global]\r\nexeUrl=/a.exe\r\nport=80",
     "[global]\r\nexeUrl=/a.exe\r\nport=80"},
    {"BothSystemsPlainSetAside", "[global]\nexeUrl=/old\nexeUrl.windows = /g.exe\nexeUrl.linux=/g\n",
     "[global]\n;launcher-pack windows: exeUrl=/old\nexeUrl=/g.exe\n;launcher-pack windows: "
     "exeUrl.linux=/g\n",
     "[global]\n;launcher-pack linux: exeUrl=/old\n;launcher-pack linux: exeUrl.windows = "
     "/g.exe\nexeUrl=/g\n"},
    // The plain key stays for the system that has no line of its own.
    {"OneSystemOnly", "[GLOBAL]\r\nExeUrl=/plain\r\nEXEURL.Linux=/g\r\n",
     "[GLOBAL]\r\nExeUrl=/plain\r\n;launcher-pack windows: EXEURL.Linux=/g\r\n",
     "[GLOBAL]\r\n;launcher-pack linux: ExeUrl=/plain\r\nexeUrl=/g\r\n"},
    {"PortAndServer", "[global]\nport.windows=80\nserver.linux=h\n",
     "[global]\nport=80\n;launcher-pack windows: server.linux=h\n",
     "[global]\n;launcher-pack linux: port.windows=80\nserver=h\n"},
    // Only [global], only the keys that may differ, only the two systems.
    {"OtherKeysAndSectionsUntouched", "[global]\ntitle.linux=x\nexeUrl.mac=/m\n[link1]\nurl.linux=/u\n",
     "[global]\ntitle.linux=x\nexeUrl.mac=/m\n[link1]\nurl.linux=/u\n",
     "[global]\ntitle.linux=x\nexeUrl.mac=/m\n[link1]\nurl.linux=/u\n"},
    {"PlainKeyInOtherSectionStays", "[link1]\nexeUrl=/x\n[global]\nexeUrl.linux=/g\n",
     "[link1]\nexeUrl=/x\n[global]\n;launcher-pack windows: exeUrl.linux=/g\n",
     "[link1]\nexeUrl=/x\n[global]\nexeUrl=/g\n"},
    // The launcher reads up to a NUL byte: it and what follows stay as they are.
    {"NulKeepsWhatFollows", "[global]\nexeUrl.linux=/b\0x\nexeUrl.windows=/w\n"s,
     "[global]\n;launcher-pack windows: exeUrl.linux=/b\0x\nexeUrl.windows=/w\n"s,
     "[global]\nexeUrl=/b\0x\nexeUrl.windows=/w\n"s},
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, RewritesOnlyThatSystemsLines) {
  const ResolveCase& c = GetParam();
  // Both calls start from the untouched input; resolving an already resolved text would not test
  // the other system.
  EXPECT_EQ(Text(ResolveSystemKeys(Bytes(c.input), ClientSystem::Windows).text), c.forWindows);
  EXPECT_EQ(Text(ResolveSystemKeys(Bytes(c.input), ClientSystem::Linux).text), c.forLinux);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(SystemKeys, ResolveTest, ::testing::ValuesIn(kResolveCases),
                         [](const ::testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

// Checks the same result from three sides: as the launcher parses it, as the lists of resolved and
// set-aside lines, and as recovered from the text alone.
TEST(SystemKeys, ResolvedFileReadsAsTheLauncherShouldAndSaysWhat) {
  const std::string text = "[global]\nlinkCount=1\nexeUrl=/old\nexeUrl.linux=/new\nport.linux=81\n[link1]\n";
  const SystemConfigText resolved = ResolveSystemKeys(Bytes(text), ClientSystem::Linux);
  LauncherConfig config;
  ASSERT_TRUE(
      config.LoadConfigData(reinterpret_cast<const char*>(resolved.text.data()), resolved.text.size()));
  // Loading comes first, then parsing; GetSettings is read after both.
  ASSERT_TRUE(config.ParseConfig());
  EXPECT_EQ(config.GetSettings().exeUrl, "/new");
  EXPECT_EQ(config.GetSettings().port, 81);
  ASSERT_EQ(resolved.resolved.size(), 2u);
  EXPECT_EQ(resolved.resolved[0].key, "exeUrl");
  EXPECT_EQ(resolved.resolved[0].written, "exeUrl.linux");
  EXPECT_EQ(resolved.resolved[0].line, 4);
  EXPECT_EQ(resolved.setAside, (std::vector<int>{3}));
  // Reads the set-aside lines back out of the comments in the text, without the leading
  // ";launcher-pack ". A packed file thus still tells what was set aside, with no other record
  // needed.
  EXPECT_EQ(SetAsideLines(resolved.text), (std::vector<std::string>{"linux: exeUrl=/old"}));
}

// The two outcomes use different fields: gbk when the text converts, badLine and badCodePoint when
// it does not. The fields of the other outcome are not compared.
struct ConversionCase {
  const char* name;
  std::string input;
  bool converts;
  std::string gbk;  // when it converts
  int badLine;      // when it does not
  uint32_t badCodePoint;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Each Chinese character shrinks from three bytes to two, as E6 98 9F becomes D0 C7. In
// OnlyUpToNul the emoji after the NUL is copied as it is, although the same bytes before a NUL
// make EmojiOnLineThree fail. Lines are counted from 1.
const ConversionCase kConversionCases[] = {
    // 星陨 in UTF-8 and in GBK; line ends and ASCII stay as they are.
    {"Chinese", "[global]\r\ntitle=\xE6\x98\x9F\xE9\x99\xA8\r\n", true,
     "[global]\r\ntitle=\xD0\xC7\xD4\xC9\r\n", 0, 0},
    {"MarkDropped", "\xEF\xBB\xBF[global]\ntitle=\xE6\x98\x9F\n", true, "[global]\ntitle=\xD0\xC7\n", 0, 0},
    {"OnlyUpToNul", "[global]\ntitle=\xE6\x98\x9F\0\xF0\x9F\x98\x80\n"s, true,
     "[global]\ntitle=\xD0\xC7\0\xF0\x9F\x98\x80\n"s, 0, 0},
    {"EmojiOnLineThree", "[global]\ntitle=\xE6\x98\x9F\nfrom=a\xF0\x9F\x98\x80\n", false, "", 3, 0x1F600},
    // In GB 18030 but not in GBK: a CJK Extension B character.
    {"ExtensionB", "[global]\r\ntitle=\xF0\xA0\x80\x80\r\n", false, "", 2, 0x20000},
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ConvertsOrNamesTheLine) {
  const ConversionCase& c = GetParam();
  // Every case, the failing ones included, must first be recognized as UTF-8, so a refusal comes
  // from the conversion and not from a misjudged encoding.
  ASSERT_TRUE(LooksLikeUtf8Text(Bytes(c.input)));
  GbkConversion out;
  // An ASSERT, because the branches below read fields that only fit the expected outcome.
  ASSERT_EQ(ConvertConfigToGbk(Bytes(c.input), out), c.converts);
  if (c.converts) {
    EXPECT_EQ(Text(out.text), c.gbk);
  } else {
    EXPECT_EQ(out.badLine, c.badLine);
    EXPECT_EQ(out.badCodePoint, c.badCodePoint);
  }
}

INSTANTIATE_TEST_SUITE_P(Utf8, ConversionTest, ::testing::ValuesIn(kConversionCases),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                           return info.param.name;
                         });

TEST(Utf8, GbkAndAsciiAreNotTakenForUtf8) {
  // GBK bytes break the UTF-8 pattern at once: D0 opens a two-byte sequence, but C7 is not a
  // continuation byte (80 to BF).
  EXPECT_FALSE(LooksLikeUtf8Text(Bytes("[global]\ntitle=\xD0\xC7\xD4\xC9\xB4\xAB\xCB\xB5\n")));
  // Plain ASCII is the same in both encodings, so there is nothing to convert.
  EXPECT_FALSE(LooksLikeUtf8Text(Bytes("[global]\ntitle=Game\n")));
  // A byte-order mark alone does not make the text UTF-8 here; it takes a non-ASCII character
  // after it, as in MarkDropped above.
  EXPECT_FALSE(LooksLikeUtf8Text(Bytes("\xEF\xBB\xBF[global]\n")));
}

// check on the good skin with some lines replaced.
class SystemTextCheck : public ::testing::Test {
 protected:
  // Each edit is a line number counted from 1 and the text that replaces the line. Edits never
  // insert, so a case can expect its message at the very number it edited.
  CommandOutput Check(const std::vector<std::pair<int, std::string>>& edits, int expectedCode) {
    std::vector<std::string> lines = GoodConfigLines();
    for (const auto& e : edits) lines.at(static_cast<size_t>(e.first - 1)) = e.second;
    WriteGoodSkin(m_dir.Path());
    // Comes after WriteGoodSkin, so the edited cg.txt is the one checked.
    WriteText(m_dir / "cg.txt", JoinLines(lines));
    CommandOutput output;
    // An EXPECT and not an ASSERT: the output is still returned, so the caller's text checks run
    // after a wrong exit code as well.
    EXPECT_EQ(RunCheckCommand(m_dir.Path(), output), expectedCode) << output.out;
    return output;
  }
  // The scratch folder itself is the skin for Check; SystemPack uses a subfolder.
  ScratchDir m_dir;
};

struct CheckCase {
  const char* name;
  std::vector<std::pair<int, std::string>> edits;
  // Warnings and notes leave this at 0; an error makes it 1.
  int exitCode;
  std::vector<std::string> expected;
  // Texts that must not appear, such as a finding for the build that is in order, or any warning
  // beside a plain note.
  std::vector<std::string> absent;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The good skin's lines 18 and 19 are free for update settings; line 8 is
// port=8080, line 2 the title.
const CheckCase kCheckCases[] = {
    {"Utf8IsConverted",
     {{2, "title=\xE6\x98\x9F\xE9\x99\xA8"}},
     0,
     {"/cg.txt:2: note: the text is UTF-8: pack converts it to GBK"},
     {"warning:", "error:"}},
    // The mark would hide [global]; converted, the file has none.
    {"Utf8WithMarkBeforeGlobal",
     {{1, "\xEF\xBB\xBF[global]"}, {2, "title=\xE6\x98\x9F\xE9\x99\xA8"}},
     0,
     {"/cg.txt:2: note: the text is UTF-8: pack converts it to GBK, the code page both launchers read it in "
      "(every character has a GBK form), and drops the byte-order mark\n"},
     {"warning:", "error:"}},
    // 50 characters: 150 bytes in UTF-8 (over title's 128), 100 in GBK.
    {"Utf8LengthsCountInGbk",
     {{2, "title=" +
              [] {
                std::string t;
                for (int i = 0; i < 50; ++i) t += "\xE6\x98\x9F";
                return t;
              }()}},
     0,
     {"note: the text is UTF-8"},
     {"bytes long"}},
    {"Utf8WithoutGbkFormRefused",
     {{19, "from=\xF0\x9F\x98\x80"}},
     1,
     {"/cg.txt:19: error: the text is UTF-8, but \"\xF0\x9F\x98\x80\" (U+1F600) has no GBK form"},
     {}},
    {"PerSystemExeUrls",
     {{18, "exeUrl.windows=/u/Game.exe"}, {19, "exeUrl.linux=/u/game"}},
     0,
     {": 0 errors, 0 warnings - ok"},
     {"note:"}},
    {"PerSystemValueJudgedForItsBuild",
     {{8, "server=updates.example.com"}, {18, "exeUrl.windows=/u/Game.exe"}, {19, "exeUrl.linux=u/game"}},
     1,
     {"/cg.txt:19: error: exeUrl = \"u/game\" does not start with '/'",
      "e.g. /update/MyGame.exe (in the Linux build)\n"},
     {"(in the Windows build)"}},
    {"PlainValueWrongForOneBuildOnly",
     {{8, "server=updates.example.com"}, {18, "exeUrl="}, {19, "exeUrl.linux=/u/game"}},
     1,
     {"/cg.txt:18: error: exeUrl is empty", "(in the Windows build)\n"},
     {"(in the Linux build)"}},
    {"PerSystemIntegerJudgedAsTheKey",
     {{19, "port.linux=0x50"}},
     1,
     {"/cg.txt:19: error: port.linux = 0x50 is hexadecimal"},
     {}},
    {"UnknownSystem",
     {{19, "exeUrl.linx=/u/game"}},
     0,
     {"/cg.txt:19: warning: \"exeUrl.linx\": \"linx\" is not a system pack knows (windows, linux), so no "
      "build gets this value; did you mean \"exeUrl.linux\"?"},
     {}},
    {"KeyThatCannotDiffer",
     {{19, "title.linux=Game"}},
     0,
     {"/cg.txt:19: warning: \"title.linux\": only server, port, versionUrl, exeUrl may be written per "
      "system"},
     {}},
};

// Joins the fixture with gtest's parameter interface, so the TEST_P below can use both Check and
// GetParam. The table is kept out of SystemTextCheck because SystemPack derives from that too.
class SystemTextCheckCase : public SystemTextCheck, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SystemTextCheckCase, ReportsFindingAndExitCode) {
  const CheckCase& c = GetParam();
  const CommandOutput output = Check(c.edits, c.exitCode);
  for (const std::string& e : c.expected)
    EXPECT_NE(output.out.find(e), std::string::npos) << e << "\n" << output.out;
  for (const std::string& a : c.absent)
    EXPECT_EQ(output.out.find(a), std::string::npos) << a << "\n" << output.out;
}

INSTANTIATE_TEST_SUITE_P(Check, SystemTextCheckCase, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// One skin folder packed into a Windows and a Linux client: each carries its
// own exeUrl, in GBK, and list says what was set aside.
class SystemPack : public SystemTextCheck {
 protected:
  // Writes a UTF-8 title and one exeUrl line per system, plus a PE and an ELF launcher, so each
  // pack run has to both resolve and convert.
  void SetUp() override {
    std::vector<std::string> lines = GoodConfigLines();
    lines[1] = "title=\xE6\x98\x9F\xE9\x99\xA8";
    lines[17] = "exeUrl.windows=/u/Game.exe";
    lines[18] = "exeUrl.linux=/u/game";
    WriteGoodSkin(Skin());
    WriteText(Skin() + "/cg.txt", JoinLines(lines));
    WriteBytes(m_dir / "launcher.exe", BuildPeImage(PeLayout{}));
    TestElfLayout elf;
    // 64 is the size of the ELF64 header, so the program headers follow it directly.
    elf.phoff = 64;
    elf.segments = {{0, 0x800}, {0x800, 0x400}};
    elf.shoff = 0xD00;
    // The ranges join without gaps: 0x100 + 0x700 is 0x800, and 0x800 + 0x400 is 0xC00. The last
    // one ends at 0xCF0, below the section header table at 0xD00.
    elf.sections = {{0, 0, 0}, {0x100, 0x700}, {0x800, 0x400}, {0xC00, 0xF0}};
    WriteBytes(m_dir / "launcher", BuildTestElfImage(elf));
  }
  // A subfolder, so the launchers and packed clients in m_dir do not lie among the skin's files.
  std::string Skin() const { return m_dir / "skin"; }

  LauncherConfig m_config;
  // Both names are relative to the scratch folder. The force option stays at its default, so a
  // test that needs it fills in PackOptions itself.
  int Pack(const std::string& exe, const std::string& out, CommandOutput& output) {
    PackOptions options;
    options.exePath = m_dir / exe;
    options.skinDir = Skin();
    options.outPath = m_dir / out;
    return RunPackCommand(options, output);
  }
  // The packed configuration as the launcher reads it.
  GlobalSettings Read(const std::string& out) {
    // Kept in a member and not a local, so the pointer handed to OpenArchiveImage stays valid
    // after this returns, until the next Read replaces the bytes.
    m_image = ReadBytes(m_dir / out);
    // The archive must be open before the configuration in it can be loaded. Both checks are
    // EXPECTs because gtest allows ASSERT only in functions returning void.
    EXPECT_EQ(m_config.OpenArchiveImage(m_image.data(), m_image.size()),
              LauncherConfig::ArchiveOpenResult::Ok);
    EXPECT_TRUE(m_config.LoadAndParseConfig());
    return m_config.GetSettings();
  }
  std::vector<uint8_t> m_image;
};

TEST_F(SystemPack, EachClientGetsItsOwnBuildUrlInGbk) {
  // Each tuple holds the launcher, the output name, the URL expected, the system, the other
  // system's key and the line of the key chosen. The literals all decay to const char*, which
  // gives both tuples the one type a braced list in a range-for needs.
  for (const auto& c :
       {std::make_tuple("launcher.exe", "Game.exe", "/u/Game.exe", "Windows", "exeUrl.linux", "18"),
        std::make_tuple("launcher", "game", "/u/game", "Linux", "exeUrl.windows", "19")}) {
    SCOPED_TRACE(std::get<0>(c));
    CommandOutput output;
    ASSERT_EQ(Pack(std::get<0>(c), std::get<1>(c), output), 0) << output.out << output.err;
    EXPECT_NE(output.out.find("cg.txt: converted from UTF-8 to GBK"), std::string::npos) << output.out;
    EXPECT_NE(output.out.find("cg.txt:" + std::string(std::get<5>(c)) + ": for the " + std::get<3>(c) +
                              " build, exeUrl from"),
              std::string::npos)
        << output.out;
    // Reads the packed client itself, so the checks below cover what the launcher gets and not
    // just what pack reported.
    const GlobalSettings settings = Read(std::get<1>(c));
    EXPECT_EQ(settings.exeUrl, std::get<2>(c));
    // The GBK bytes of the title: two characters, four bytes, where the skin's file has six.
    EXPECT_EQ(settings.title, "\xD0\xC7\xD4\xC9");

    CommandOutput listed;
    ASSERT_EQ(RunListCommand(m_dir / std::get<1>(c), listed), 0) << listed.err;
    EXPECT_NE(listed.out.find("set aside by pack for this " + std::string(std::get<3>(c)) + " build"),
              std::string::npos)
        << listed.out;
    // The other system's key still shows up in the listing, exeUrl.linux in the Windows client for
    // one, as part of its set-aside line.
    EXPECT_NE(listed.out.find(std::get<4>(c)), std::string::npos) << listed.out;
  }
}

TEST_F(SystemPack, TextWithoutGbkFormIsRefusedEvenWithForce) {
  std::vector<std::string> lines = GoodConfigLines();
  lines[1] = "title=Game \xF0\x9F\x98\x80";
  WriteText(Skin() + "/cg.txt", JoinLines(lines));
  PackOptions options;
  options.exePath = m_dir / "launcher";
  options.skinDir = Skin();
  options.outPath = m_dir / "game";
  // Force does not lift this refusal: without a GBK form there are no bytes to write for the
  // character.
  options.force = true;
  CommandOutput output;
  EXPECT_EQ(RunPackCommand(options, output), 1);
  // Pack reports this on err, whereas check puts its findings in out.
  EXPECT_NE(output.err.find("cg.txt:2: \"\xF0\x9F\x98\x80\" (U+1F600) has no GBK form"), std::string::npos)
      << output.err;
  // The refusal must come before the output is created, so no half-made client is left.
  EXPECT_FALSE(FileExists(m_dir / "game"));
}

}  // namespace
