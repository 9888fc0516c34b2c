// The program itself, as a build script runs it: exit codes and where the
// text goes.

#include <gtest/gtest.h>

#include "pack_test_support.h"

namespace {

// Keeps a path with spaces together as one word for the shell.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

class CliTest : public ::testing::Test {
 protected:
  // Lays out what the cases refer to through {dir}: a good skin, a launcher image and a file that
  // is no executable. The skin sits in a subfolder, so {dir} itself serves as a folder without a
  // cg.txt.
  void SetUp() override {
#ifdef _WIN32
    // Returns from SetUp at once, and gtest then does not run the test body either.
    GTEST_SKIP() << "runs the native program through a POSIX shell";
#endif
    WriteGoodSkin(m_dir / "skin");
    WriteBytes(m_dir / "launcher.exe", BuildPeImage(PeLayout{}));
    WriteText(m_dir / "notes.txt", "not an executable");
  }

  // args may use {dir} for the scratch folder.
  int Run(std::string args, std::string& out) {
    // Replaces every {dir}, searching again from the start each time; the loop ends because the
    // scratch path does not itself contain "{dir}". With /tmp/a, "check {dir}/skin" becomes "check
    // /tmp/a/skin".
    for (size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, m_dir.Path());
    // Standard error is thrown away, so out holds standard output alone and a message sent to the
    // wrong stream fails its case.
    return RunProgram(Quote(LAUNCHER_PACK_EXE) + " " + args + " 2>/dev/null", out);
  }

  ScratchDir m_dir;
};

struct CliCase {
  const char* name;
  const char* args;
  int exitCode;
  const char* stdoutHas;  // "" : anything
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

// Exit code 2 stands for a command that could not be carried out as given, 1 for one that ran and
// had something to report, such as a skin with errors or an executable without a skin. PackGood
// also covers the --name=value form and the long --output.
const CliCase kCliCases[] = {
    {"Help", "--help", 0, "launcher-pack pack --exe"},
    {"NoArguments", "", 2, ""},
    {"UnknownCommand", "frobnicate", 2, ""},
    {"CheckWithoutFolder", "check", 2, ""},
    {"CheckGoodSkin", "check {dir}/skin", 0, "0 errors, 0 warnings - ok"},
    {"CheckMissingFolder", "check {dir}/nope", 2, ""},
    {"CheckSkinWithErrors", "check {dir}", 1, "cg.txt: error: missing"},
    {"PackWithoutOutput", "pack --exe {dir}/launcher.exe --skin {dir}/skin", 2, ""},
    {"PackNotAnExecutable", "pack --exe {dir}/notes.txt --skin {dir}/skin -o {dir}/o.exe", 2, ""},
    {"PackGood", "pack --exe={dir}/launcher.exe --skin={dir}/skin --output={dir}/o.exe", 0, "packed 6 files"},
    {"Version", "--version", 0, "launcher-pack 1.0.0\n"},
    {"CheckNamesTheNextStep", "check {dir}/skin", 0, "- ok\nnext: launcher-pack preview "},
    {"PackNamesTheNextStep", "pack --exe {dir}/launcher.exe --skin {dir}/skin -o {dir}/o.exe", 0,
     "next: launcher-pack list "},
    {"NewSkin", "new {dir}/fresh", 0, "next: edit "},
    {"NewIntoSkinInUse", "new {dir}/skin", 2, ""},
    {"ListPlainExecutable", "list {dir}/launcher.exe", 1, ""},
    {"ListUnreadable", "list {dir}/absent.exe", 2, ""},
};

// CliTest is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CliCaseTest : public CliTest, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliCaseTest, ExitCode) {
  std::string out;
  EXPECT_EQ(Run(GetParam().args, out), GetParam().exitCode) << out;
  // Searching for "" succeeds at position 0, so cases with an empty stdoutHas check the exit code
  // alone.
  EXPECT_NE(out.find(GetParam().stdoutHas), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Commands, CliCaseTest, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase>& info) { return info.param.name; });

// Reads back with one command what the other wrote. Both runs are asserted, as the text checks
// mean nothing without a packed file and its listing.
TEST_F(CliTest, PackThenListShowsTheSkin) {
  std::string out;
  ASSERT_EQ(Run("pack --exe {dir}/launcher.exe --skin {dir}/skin -o {dir}/packed.exe", out), 0) << out;
  ASSERT_EQ(Run("list {dir}/packed.exe", out), 0) << out;
  EXPECT_NE(out.find("config/style.png"), std::string::npos) << out;
  EXPECT_NE(out.find("title:       Test Game"), std::string::npos) << out;
}

}  // namespace
