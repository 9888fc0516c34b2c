// launcher-pack release, run as the operator runs it: a Windows and a Linux
// release of 1.1 after 1.0 (the Linux launcher from this build tree), every
// pair verified by `verify`, the code-signing command run on the Windows
// build with its path as one argument (no shell: the path holds blanks and
// a semicolon), the upload order; and every refusal leaves nothing behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "pack_test_support.h"

namespace {

// Runs the launcher-pack program as a child process and judges it by exit code, printed text and
// the files left on disk. The fixture makes a PE launcher, two key pairs and a skin that carries
// the first public key; its tests then adjust the skin or the options, run the release and look
// into the output folder. That folder must not exist beforehand, so SetUp creates just its parent,
// which is also where leftovers of a refused run would show. The signing hook is a second program
// that logs the arguments it receives into the scratch folder, where the tests read them back.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }
// Built from the iterator range, so NUL bytes inside an executable are kept and size() equals the
// file's size.
std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Everything directly in dir, for "nothing written" checks.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // directory_iterator gives no fixed order, so the names are sorted to compare with literal
  // lists; in byte order "MyGame" comes before "MyGame.exe".
  std::sort(names.begin(), names.end());
  return names;
}

// gtest builds a new fixture for every test, so keys, skin and release folder are not shared
// between tests.
class ReleaseTest : public ::testing::Test {
 protected:
  // The order matters: the keys come first because WriteSkin puts m_key into cg.txt. A failed
  // ASSERT here makes gtest skip the test body.
  void SetUp() override {
    std::filesystem::create_directory(m_base);
    WriteBytes(m_dir / "launcher.exe", BuildPeImage(PeLayout{}));
    std::string out;
    ASSERT_EQ(Run("keygen " + Quote(m_dir / "key.pem"), out), 0) << out;
    // A second valid pair whose public half is not in the skin, for the key mismatch refusal.
    ASSERT_EQ(Run("keygen " + Quote(m_dir / "other.pem"), out), 0) << out;
    m_key = TextOf(ReadBytes(m_dir / "key.pem.pub"));
    // Drops the line end of the .pub file, so the key fits on one cg.txt line and inside the
    // expected messages.
    m_key.pop_back();
    WriteSkin("1.1", "/game/MyGame.exe");
    // Ends in CR LF, so the tests that pass this file also show that a version file with Windows
    // line ends is accepted.
    WriteText(m_dir / "previous.txt", "1.0\r\n");
  }

  // 2>&1 folds error output into out, so a test finds a message whichever stream it went to.
  // Arguments go in as written: callers quote paths themselves.
  int Run(const std::string& args, std::string& out) {
    return RunProgram(Quote(LAUNCHER_PACK_EXE) + " " + args + " 2>&1", out);
  }

  // Needs m_key to be set. A test may call it again to replace the skin that SetUp wrote.
  void WriteSkin(const std::string& version, const std::string& exeUrl) {
    std::vector<std::string> lines = GoodConfigLines();
    // Goes in after the first line, the [global] header, so the keys belong to that section.
    lines.insert(lines.begin() + 1, {"version=" + version, "server=127.0.0.1", "versionUrl=/game/version.txt",
                                     "exeUrl=" + exeUrl, "updateKey=" + m_key});
    WriteGoodSkin(m_dir / "skin");
    // Written after WriteGoodSkin, so this text is the cg.txt that stays.
    WriteText(m_dir / "skin/cg.txt", JoinLines(lines));
  }

  // release with the skin and key; extra: launchers, --previous, hooks.
  int Release(const std::string& extra, std::string& out) {
    // The key and output folder are fixed here; tests that need another key or another spelling of
    // the folder call Run directly.
    return Run("release --skin " + Quote(m_dir / "skin") + " --key " + Quote(m_dir / "key.pem") + " -o " +
                   Quote(Out()) + " " + extra,
               out);
  }
  std::string Out() const { return m_base + "/out"; }
  // The hook's own first two arguments are its log and the code it exits with; what a test appends
  // after this is what the hook acts on and logs. Hook("3") thus yields a signer that fails with
  // 3.
  std::string Hook(const std::string& exitCode) const {
    return Quote(RELEASE_HOOK_EXE) + " " + Quote(m_dir / "hook.log") + " " + exitCode;
  }
  std::string Windows() const { return "--windows " + Quote(m_dir / "launcher.exe"); }
  std::string Linux() const { return std::string("--linux ") + Quote(LINUX_LAUNCHER_EXE); }

  // Must stay declared before m_base, whose initializer uses it: members are initialized in
  // declaration order.
  ScratchDir m_dir;
  // The release folder's parent: a blank and a semicolon in it, which a
  // shell would split or end a command at.
  std::string m_base = m_dir / "my game; releases";
  std::string m_key;
};

TEST_F(ReleaseTest, WindowsReleaseIsCodeSignedThenSignedAndVerified) {
  std::string out;
  // --previous stands before --code-sign, because --append and {file} after the hook belong to the
  // hook's command line.
  ASSERT_EQ(Release(Windows() + " --previous " + Quote(m_dir / "previous.txt") + " --code-sign " + Hook("0") +
                        " --append {file}",
                    out),
            0)
      << out;
  // An exact list, so a staging file left in the release folder would fail it too.
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"MyGame.exe", "MyGame.exe.sig", "version.txt"}));
  EXPECT_EQ(TextOf(ReadBytes(Out() + "/version.txt")), "1.1\n");
  // The hook got the build's path as one argument, and changed the build
  // before the update signature was made over it.
  const std::string log = TextOf(ReadBytes(m_dir / "hook.log"));
  // The log holds one argument per line, here "--append" and then the path, so this is the path
  // with its final line break.
  const std::string signedPath = log.substr(log.find('\n') + 1);
  EXPECT_EQ(log.substr(0, log.find('\n')), "--append");
  // rfind with position 0 is a prefix test. The hook works in a staging folder beside the release
  // folder, so a failing hook has not touched the final one.
  EXPECT_EQ(signedPath.rfind(m_base + "/out.release-tmp-", 0), 0u) << log;
  // "/MyGame.exe" is 11 characters and the line break makes 12. The staged file already bears the
  // name from exeUrl, not launcher.exe.
  EXPECT_EQ(signedPath.substr(signedPath.size() - 12), "/MyGame.exe\n") << log;
  const std::string build = TextOf(ReadBytes(Out() + "/MyGame.exe"));
  // The marker is 27 characters plus a line break on each side, 29 in all.
  EXPECT_EQ(build.substr(build.size() - 29), "\nCODE-SIGNED-BY-RELEASE-HOOK\n");
  // Passes only if the update signature covers the bytes the hook appended; one made before the
  // hook ran would no longer match.
  EXPECT_EQ(Run("verify " + Quote(Out() + "/MyGame.exe"), out), 0) << out;
}

TEST_F(ReleaseTest, TheHooksSignedCopyReplacesTheBuild) {
  std::string out;
  // Here the hook leaves {file} alone and writes its result to {out}, and release has to take that
  // copy as the build. There is no --previous, so no version comparison takes part.
  ASSERT_EQ(Release(Windows() + " --code-sign " + Hook("0") + " --copy {file} {out}", out), 0) << out;
  const std::string build = TextOf(ReadBytes(Out() + "/MyGame.exe"));
  EXPECT_EQ(build.substr(build.size() - 29), "\nCODE-SIGNED-BY-RELEASE-HOOK\n");
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"MyGame.exe", "MyGame.exe.sig", "version.txt"}));
  EXPECT_EQ(Run("verify " + Quote(Out() + "/MyGame.exe"), out), 0) << out;
}

TEST_F(ReleaseTest, LinuxReleaseFromTheBuildTree) {
  // The release file takes its name from the last part of exeUrl, hence no .exe here.
  WriteSkin("1.1", "/game/MyGame");
  WriteText(m_dir / "hook-file", std::string(RELEASE_HOOK_EXE) + "\n");
  std::string out;
  ASSERT_EQ(Release(Linux() + " --previous " + Quote(m_dir / "previous.txt"), out), 0) << out;
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"MyGame", "MyGame.sig", "version.txt"}));
  EXPECT_EQ(Run("verify " + Quote(Out() + "/MyGame"), out), 0) << out;
  EXPECT_EQ(Run("list " + Quote(Out() + "/MyGame"), out), 0) << out;
  EXPECT_NE(out.find("ELF64 x86-64"), std::string::npos) << out;
  // The packed build is runnable as the launcher it came from.
  EXPECT_TRUE((std::filesystem::status(Out() + "/MyGame").permissions() &
               std::filesystem::perms::owner_exec) != std::filesystem::perms::none);
}

// One skin for both systems: each build gets its own exeUrl from the
// per-system lines, so one run releases both beside one version file.
TEST_F(ReleaseTest, OneSkinReleasesBothSystems) {
  // This exeUrl is a marker, swapped below for the two per-system lines.
  WriteSkin("1.1", "/game/unused");
  std::string cg = TextOf(ReadBytes(m_dir / "skin/cg.txt"));
  const std::string plain = "exeUrl=/game/unused";
  // If the marker were absent, find would return npos and replace would throw, so a change in
  // WriteSkin cannot pass unnoticed.
  cg.replace(cg.find(plain), plain.size(), "exeUrl.windows=/game/MyGame.exe\r\nexeUrl.linux=/game/MyGame");
  WriteText(m_dir / "skin/cg.txt", cg);
  std::string out;
  ASSERT_EQ(Release(Windows() + " " + Linux() + " --previous " + Quote(m_dir / "previous.txt"), out), 0)
      << out;
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"MyGame", "MyGame.exe", "MyGame.exe.sig", "MyGame.sig",
                                                      "version.txt"}));
  for (const char* build : {"/MyGame", "/MyGame.exe"}) {
    SCOPED_TRACE(build);
    EXPECT_EQ(Run("verify " + Quote(Out() + build), out), 0) << out;
  }
  EXPECT_EQ(Run("list " + Quote(Out() + "/MyGame"), out), 0) << out;
  // The blank after MyGame matters: a Linux client that got the Windows URL would print MyGame.exe
  // there and not match.
  EXPECT_NE(out.find("http://127.0.0.1:8080/game/MyGame (and .sig)"), std::string::npos) << out;
}

TEST_F(ReleaseTest, PrintsTheUploadOrderVersionFileLast) {
  std::string out;
  ASSERT_EQ(Release(Windows(), out), 0) << out;
  const std::string url = "http://127.0.0.1:8080/game/";
  // Each step pairs a local file with its URL. With the version file last, it does not announce a
  // build whose files are not up yet.
  const size_t build = out.find("1. " + Out() + "/MyGame.exe  ->  " + url + "MyGame.exe\n");
  const size_t sig = out.find("2. " + Out() + "/MyGame.exe.sig  ->  " + url + "MyGame.exe.sig\n");
  const size_t version = out.find("3. " + Out() + "/version.txt  ->  " + url + "version.txt  (last)\n");
  // These must be ASSERTs: npos is the largest size_t, so a missing signature line would otherwise
  // satisfy build < sig.
  ASSERT_NE(build, std::string::npos) << out;
  ASSERT_NE(sig, std::string::npos) << out;
  ASSERT_NE(version, std::string::npos) << out;
  EXPECT_LT(build, sig);
  EXPECT_LT(sig, version);
}

TEST_F(ReleaseTest, AFolderNamedWithATrailingSlashIsTheFolderItself) {
  std::string out;
  ASSERT_EQ(Run("release --skin " + Quote(m_dir / "skin") + " --key " + Quote(m_dir / "key.pem") + " -o " +
                    Quote(Out() + "/") + " " + Windows(),
                out),
            0)
      << out;
  // The staging name is made from the folder's name, so the slash must not lead to a stray entry
  // beside or inside it.
  EXPECT_EQ(Entries(m_base), std::vector<std::string>{"out"});
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"MyGame.exe", "MyGame.exe.sig", "version.txt"}));
}

// Each refusal: its exit code, words that say what to do, and nothing in
// the release folder's parent afterwards (no release, no staging folder).
TEST_F(ReleaseTest, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::string previous;  // the previous version file's text, "" for none
    std::string extra;
    int exitCode;
    // A part of the merged output, picked to tell this refusal from the others that share its exit
    // code.
    const char* says;
  };
  // The skin is version 1.1, so an equal 1.1 and a higher 1.2 are both refused. An unreadable
  // previous version exits with 2, the other refusals with 1. HookWritesNoCopy has a hook that
  // succeeds without creating {out}, so exit code 0 alone is not enough. TwoBuildsAtOneExeUrl
  // works because SetUp's skin has a single plain exeUrl, which would give both builds the same
  // name.
  const Case cases[] = {
      {"VersionNotRaised", "1.1\n", Windows(), 1, "is not above 1.1, which "},
      {"VersionBelowPrevious", "1.2\n", Linux(), 1, "is not above 1.2, which "},
      {"PreviousNotMajorMinor", "v1.0\n", Windows(), 2, "does not start with major.minor"},
      {"HookFails", "", Windows() + " --code-sign " + Hook("3") + " {file}", 1,
       " exited with 3; nothing written"},
      {"HookMissing", "", Windows() + " --code-sign " + Quote(m_dir / "no-such-signer"), 1, "could not run"},
      {"HookWritesNoCopy", "", Windows() + " --code-sign " + Hook("0") + " {out}", 1, "wrote no "},
      {"TwoBuildsAtOneExeUrl", "", Windows() + " " + Linux(), 1, "give each its own URL"},
      {"LinuxLauncherGivenAsWindows", "", "--windows " + Quote(LINUX_LAUNCHER_EXE), 1, "not a Windows (PE)"},
  };
  // All cases share one fixture, so a case that leaves something in m_base would also disturb
  // those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string extra = c.extra;
    if (!c.previous.empty()) {
      WriteText(m_dir / "prev-case.txt", c.previous);
      // Added at the end, after any hook command, which is why the hook cases leave previous
      // empty. The file lies in m_dir, outside the folder checked for leftovers.
      extra += " --previous " + Quote(m_dir / "prev-case.txt");
    }
    std::string out;
    EXPECT_EQ(Release(extra, out), c.exitCode) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_TRUE(Entries(m_base).empty()) << out;
  }
}

TEST_F(ReleaseTest, NotRaisedSaysToRaiseVersion) {
  // Replaces the 1.0 from SetUp with the skin's own version.
  WriteText(m_dir / "previous.txt", "1.1\n");
  std::string out;
  EXPECT_EQ(Release(Windows() + " --previous " + Quote(m_dir / "previous.txt"), out), 1) << out;
  // The / of ScratchDir binds tighter than +, so this joins the skin's path with "/cg.txt".
  EXPECT_NE(out.find("version=1.1 in " + m_dir / "skin" + "/cg.txt is not above 1.1"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Raise version in [global] of " + m_dir / "skin" + "/cg.txt (to 1.2, say)"),
            std::string::npos)
      << out;
  EXPECT_TRUE(Entries(m_base).empty());
}

TEST_F(ReleaseTest, RefusesAKeyTheSkinDoesNotCarryAndAnExistingFolder) {
  std::string out;
  EXPECT_EQ(Run("release --skin " + Quote(m_dir / "skin") + " --key " + Quote(m_dir / "other.pem") + " -o " +
                    Quote(Out()) + " " + Windows(),
                out),
            1)
      << out;
  // The message must show the key the skin does carry, so the operator can tell which private key
  // fits.
  EXPECT_NE(out.find("carries updateKey=" + m_key), std::string::npos) << out;
  EXPECT_TRUE(Entries(m_base).empty());

  // Even an empty existing folder is refused, with 2 instead of 1. It is created after the check
  // above, which needs the parent empty.
  std::filesystem::create_directory(Out());
  EXPECT_EQ(Release(Windows(), out), 2) << out;
  EXPECT_NE(out.find("already exists"), std::string::npos) << out;
  // The folder that was there stays, still empty, and no staging folder is left beside it.
  EXPECT_EQ(Entries(m_base), std::vector<std::string>{"out"});
  EXPECT_TRUE(Entries(Out()).empty());
}

TEST_F(ReleaseTest, TheCodeSignFileHoldsOneArgumentPerLine) {
  // A BOM, CR LF line ends, a comment and blank lines; an argument with
  // blanks stays one argument.
  WriteText(m_dir / "sign.txt", "\xEF\xBB\xBF# the signer\r\n" + std::string(RELEASE_HOOK_EXE) + "\r\n" +
                                    m_dir / "hook.log" + "\r\n0\r\n\r\n/n My Game\r\n{file}\r\n");
  std::string out;
  ASSERT_EQ(Release(Windows() + " --code-sign-file " + Quote(m_dir / "sign.txt"), out), 0) << out;
  const std::string log = TextOf(ReadBytes(m_dir / "hook.log"));
  // This one line proves several rules: the comment after the byte-order mark and the blank line
  // were skipped, the blanks inside the argument were kept, and the CR was cut off, or it would
  // stand at the end here.
  EXPECT_EQ(log.substr(0, log.find('\n')), "/n My Game") << log;
  EXPECT_NE(log.find("/MyGame.exe\n"), std::string::npos) << log;
}

// Needs no fixture: names such as s, k and w stand for no prepared files, because the arguments
// are refused for their form.
TEST(ReleaseUsage, WrongArgumentsExitWith2) {
  // In order: no options, no -o, no launcher, code signing without a Windows build, --code-sign
  // without a command, both ways of naming the signer, a repeated option, an unknown option.
  const char* const cases[] = {
      "release",
      "release --skin s --key k",
      "release --skin s --key k -o o",
      "release --skin s --key k -o o --linux l --code-sign signer",
      "release --skin s --key k -o o --windows w --code-sign",
      "release --skin s --key k -o o --windows w --code-sign-file f --code-sign signer",
      "release --skin s --skin t --key k -o o --windows w",
      "release --skin s --key k -o o --windows w --verbose",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    std::string out;
    EXPECT_EQ(RunProgram(Quote(LAUNCHER_PACK_EXE) + " " + args + " 2>&1", out), 2) << out;
    EXPECT_NE(out.find("launcher-pack: release: "), std::string::npos) << out;
  }
}

}  // namespace
