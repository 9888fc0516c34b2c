// The operator's road from a packed build to a published update, run with
// the real program: sign refuses a key the build does not carry, verify
// checks a signature as the client will, update-check plays a client
// against a loopback server, and a code-signed (Authenticode) build still
// opens with the launcher's reading code.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "elf_image_for_tests.h"
#include "loopback_http.h"
#include "loopback_tls.h"
#include "pack_test_support.h"

namespace {

// Keeps a path with spaces as one shell argument. Nothing inside is escaped, so the text must not
// hold characters the shell treats specially within double quotes.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A byte of the executable's first section: changing it keeps the archive
// readable, so only the signature can tell.
constexpr size_t kCodeByte = 0x300;

// Also used for binary content: the length comes from the vector, so zero bytes survive on the way
// into a served body.
std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class OperatorRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test packs a build with
    // port 0.
    ASSERT_NE(m_server.Port(), 0);
    WriteBytes(m_dir / "launcher.exe", BuildPeImage(PeLayout{}));
    for (const char* key : {"k1.pem", "k2.pem"}) {
      std::string out;
      ASSERT_EQ(Run(std::string("keygen ") + Quote(m_dir / key), out), 0) << out;
    }
    // keygen leaves the public key next to the private one, with .pub added to the name. The text
    // is used as the value of updateKey.
    m_key1 = TextOf(ReadBytes(m_dir / "k1.pem.pub"));
    m_key1.pop_back();  // the line end
  }

  // Runs launcher-pack; out gets stdout and stderr together.
  int Run(const std::string& args, std::string& out) {
    // Standard error is merged into standard output, so one search finds a message whichever
    // stream it went to.
    return RunProgram(Quote(LAUNCHER_PACK_EXE) + " " + args + " 2>&1", out);
  }

  // Packs build `name`.exe of `version` that checks for updates at the
  // loopback server (port) with `key` as its updateKey.
  std::string Build(const std::string& name, const std::string& version, int port,
                    const std::string& server = "127.0.0.1", const std::string& base = "launcher.exe") {
    std::vector<std::string> lines = GoodConfigLines();
    for (std::string& line : lines)
      if (line == "port=8080") line = "port=" + std::to_string(port);
    lines.insert(lines.begin() + 1, {"version=" + version, "server=" + server, "versionUrl=/game/version.txt",
                                     "exeUrl=/game/game.exe", "updateKey=" + m_key1});
    const std::string skin = m_dir / ("skin-" + name);
    WriteGoodSkin(skin);
    WriteText(skin + "/cg.txt", JoinLines(lines));
    const std::string exe = m_dir / (name + ".exe");
    std::string out;
    EXPECT_EQ(Run("pack --exe " + Quote(m_dir / base) + " --skin " + Quote(skin) + " -o " + Quote(exe), out),
              0)
        << out;
    return exe;
  }

  // key is a file name inside m_dir, not a path; extra goes at the end of the command line as it
  // stands.
  int Sign(const std::string& exe, const std::string& key, std::string& out, const char* extra = "") {
    return Run("sign " + Quote(exe) + " --key " + Quote(m_dir / key) + " " + extra, out);
  }

  ScratchDir m_dir;
  LoopbackHttpServer m_server;
  // The updateKey text that Build writes; a test may replace it before building to get a program
  // with another key.
  std::string m_key1;
};

TEST_F(OperatorRoadTest, SignRefusesAKeyTheBuildDoesNotCarryUnlessForced) {
  const std::string exe = Build("game", "1.2", m_server.Port());
  const std::string key2 = TextOf(ReadBytes(m_dir / "k2.pem.pub"));
  std::string out;
  EXPECT_EQ(Sign(exe, "k2.pem", out), 1) << out;
  // The refusal must show both keys, the one in the build and the one offered, so the operator can
  // see which is which. The .pub text of the second key ends in a line end, which substr drops.
  EXPECT_NE(out.find("updateKey=" + m_key1), std::string::npos) << out;
  EXPECT_NE(out.find("updateKey=" + key2.substr(0, key2.size() - 1)), std::string::npos) << out;
  EXPECT_FALSE(FileExists(exe + ".sig"));

  EXPECT_EQ(Sign(exe, "k2.pem", out, "--force"), 0) << out;
  EXPECT_TRUE(FileExists(exe + ".sig"));
  // The key the build carries needs no --force, even with a .sig from the other key already there.
  EXPECT_EQ(Sign(exe, "k1.pem", out), 0) << out;
}

// Goes through the three exit codes of verify: 0 for a good signature, 1 for one that does not
// match, 2 when there is no signature to judge.
TEST_F(OperatorRoadTest, VerifyJudgesTheSignatureWithTheBuildsOwnKey) {
  const std::string exe = Build("game", "1.2", m_server.Port());
  std::string out;
  ASSERT_EQ(Sign(exe, "k1.pem", out), 0) << out;
  EXPECT_EQ(Run("verify " + Quote(exe), out), 0) << out;
  EXPECT_NE(out.find("good: "), std::string::npos) << out;
  EXPECT_NE(out.find("version:     1.2"), std::string::npos) << out;
  EXPECT_NE(
      out.find("version URL: http://127.0.0.1:" + std::to_string(m_server.Port()) + "/game/version.txt"),
      std::string::npos)
      << out;

  // The same signature beside a copy with one byte changed.
  std::vector<uint8_t> bytes = ReadBytes(exe);
  // One flipped bit in the executable part, in front of the archive, is enough to make the
  // signature fail.
  bytes[kCodeByte] ^= 0x20;
  WriteBytes(m_dir / "tampered.exe", bytes);
  EXPECT_EQ(Run("verify " + Quote(m_dir / "tampered.exe") + " --sig " + Quote(exe + ".sig"), out), 1) << out;
  EXPECT_NE(out.find("BAD: "), std::string::npos) << out;

  // The forced signature replaces the good one beside the program. It is sound for the second key,
  // but verify takes the key from the build, so the result is 1.
  ASSERT_EQ(Sign(exe, "k2.pem", out, "--force"), 0) << out;
  EXPECT_EQ(Run("verify " + Quote(exe), out), 1) << out;
  EXPECT_EQ(Run("verify " + Quote(m_dir / "tampered.exe"), out), 2) << out;  // no .sig beside it
}

TEST_F(OperatorRoadTest, ListShowsUpdateSettingsOnlyWhenThereIsAServer) {
  const std::string exe = Build("game", "1.2", m_server.Port());
  std::string out;
  ASSERT_EQ(Run("list " + Quote(exe), out), 0) << out;
  EXPECT_NE(out.find("build URL:   http://127.0.0.1:" + std::to_string(m_server.Port()) + "/game/game.exe"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("updateKey:   fingerprint "), std::string::npos) << out;
  EXPECT_NE(out.find("code signature: none"), std::string::npos) << out;

  WriteGoodSkin(m_dir / "plain");
  ASSERT_EQ(Run("pack --exe " + Quote(m_dir / "launcher.exe") + " --skin " + Quote(m_dir / "plain") + " -o " +
                    Quote(m_dir / "plain.exe"),
                out),
            0);
  ASSERT_EQ(Run("list " + Quote(m_dir / "plain.exe"), out), 0) << out;
  EXPECT_NE(out.find("update:      none"), std::string::npos) << out;
  // A configured port without a server must not be listed as if it were an update address.
  EXPECT_EQ(out.find(":8080"), std::string::npos) << out;
}

TEST_F(OperatorRoadTest, KeyFingerprintsDifferPerKey) {
  std::string one, two;
  const std::string exe = Build("one", "1.2", m_server.Port());
  ASSERT_EQ(Run("list " + Quote(exe), one), 0);
  // Build reads m_key1, so the second program carries the other key while the version and port
  // stay the same.
  m_key1 = TextOf(ReadBytes(m_dir / "k2.pem.pub"));
  const std::string other = Build("two", "1.2", m_server.Port());
  ASSERT_EQ(Run("list " + Quote(other), two), 0);
  const auto fingerprint = [](const std::string& text) {
    const size_t at = text.find("fingerprint ");
    // 12 is the length of "fingerprint ", so the 17 characters after it are the fingerprint. A
    // missing label gives an empty string, which the size check below reports.
    return at == std::string::npos ? std::string() : text.substr(at + 12, 17);
  };
  ASSERT_EQ(fingerprint(one).size(), 17u) << one;
  EXPECT_NE(fingerprint(one), fingerprint(two));
}

// What the loopback server holds: the running build is 1.2; the version file
// announces `announced` (none: no version file), the build at exeUrl is
// `served` signed with the build's key (tampered after signing, or without
// its .sig, when said).
struct UpdateCase {
  const char* name;
  const char* announced;  // nullptr: no version file (404)
  const char* served;     // the served build's version
  bool tampered;
  bool signature;  // the .sig is there
  bool reachable;
  int exitCode;
  const char* says;
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

const UpdateCase kUpdateCases[] = {
    {"Newer", "1.3\r\n", "1.3", false, true, true, 0, "a player's client would install 1.3: "},
    {"NotNewer", "1.2\r\n", "1.3", false, true, true, 0,
     "would do nothing: the server announces 1.2, this build is 1.2"},
    {"Tampered", "1.3\r\n", "1.3", true, true, true, 1,
     "would refuse the download: the signature does not verify with this build's updateKey"},
    {"RolledBack", "1.3\r\n", "1.1", false, true, true, 1,
     "says version 1.1, not the announced 1.3 (older than this build's 1.2): an old release is at that URL"},
    {"VersionNotRaised", "1.3\r\n", "1.2", false, true, true, 1,
     "says version 1.2, not the announced 1.3 (the same version as this build): raise `version` in the "
     "skin's "
     "cg.txt to 1.3 before packing"},
    {"NotTheAnnounced", "1.3\r\n", "1.4", false, true, true, 1,
     "says version 1.4, not the announced 1.3: announce 1.4 in the version file, or pack the build with "
     "version=1.3"},
    {"NotMajorMinor", "v1.3\r\n", "1.3", false, true, true, 1,
     "would do nothing: the version file's first line \"v1.3\" is not major.minor (a client reads it as 0.3"},
    {"NoVersionFileYet", nullptr, "1.3", false, true, true, 1,
     "would do nothing: there is no version file at http://127.0.0.1:"},
    {"NoSignature", "1.3\r\n", "1.3", false, false, true, 1,
     "would refuse the download: its signature http://127.0.0.1:"},
    {"Unreachable", "1.3\r\n", "1.3", false, true, false, 2, "cannot reach the server: "},
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class UpdateCheckTest : public OperatorRoadTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateCheckTest, SaysWhatAPlayersClientWouldDo) {
  const UpdateCase& c = GetParam();
  const int port = c.reachable ? m_server.Port() : UnusedLoopbackPort();
  const std::string running = Build("running", "1.2", port);
  const std::string next = Build("next", c.served, port);
  std::string out;
  ASSERT_EQ(Sign(next, "k1.pem", out), 0) << out;
  std::vector<uint8_t> served = ReadBytes(next);
  if (c.tampered) served[kCodeByte] ^= 0x01;
  if (c.announced) m_server.Serve("/game/version.txt", 200, c.announced);
  m_server.Serve("/game/game.exe", 200, TextOf(served));
  if (c.signature) m_server.Serve("/game/game.exe.sig", 200, TextOf(ReadBytes(next + ".sig")));

  EXPECT_EQ(Run("update-check " + Quote(running), out), c.exitCode) << out;
  EXPECT_NE(out.find(c.says), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Served, UpdateCheckTest, ::testing::ValuesIn(kUpdateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

// The same newer build behind TLS: trusted through the test's CA (given to
// that one run in SSL_CERT_FILE, OpenSSL's documented override of the
// system's bundle), behind a certificate nobody trusts, and asked in plain
// http by a build whose server setting lacks https://.
TEST_F(OperatorRoadTest, UpdateCheckSaysWhatTlsDid) {
  TestCertificates certs;
  ASSERT_EQ(mkdir((m_dir / "tls").c_str(), 0700), 0);
  ASSERT_TRUE(MakeTestCertificates(m_dir / "tls", certs));
  TlsFront trusted(m_server.Port(), certs.serverCert, certs.serverKey);
  TlsFront stranger(m_server.Port(), certs.strangerCert, certs.strangerKey);
  ASSERT_NE(trusted.Port(), 0);
  ASSERT_NE(stranger.Port(), 0);
  const std::string next = Build("next", "1.3", m_server.Port());
  std::string out;
  ASSERT_EQ(Sign(next, "k1.pem", out), 0) << out;
  m_server.Serve("/game/version.txt", 200, "1.3\r\n");
  m_server.Serve("/game/game.exe", 200, TextOf(ReadBytes(next)));
  m_server.Serve("/game/game.exe.sig", 200, TextOf(ReadBytes(next + ".sig")));

  struct Case {
    const char* what;
    std::string server;
    int port;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"trusted", "https://127.0.0.1", trusted.Port(), 0, "a player's client would install 1.3: "},
      {"untrusted", "https://127.0.0.1", stranger.Port(), 1,
       "a player's client would not update: the server's certificate for 127.0.0.1 was refused "
       "(self-signed certificate)"},
      {"http to a TLS port", "127.0.0.1", trusted.Port(), 1,
       "a player's client would not update: the server at 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string running = Build(std::string("running-") + c.what[0], "1.2", c.port, c.server);
    EXPECT_EQ(RunProgram("SSL_CERT_FILE=" + Quote(certs.authority) + " " + Quote(LAUNCHER_PACK_EXE) +
                             " update-check " + Quote(running) + " 2>&1",
                         out),
              c.exitCode)
        << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  EXPECT_NE(out.find("speaks TLS (https), but this build asks it in plain http"), std::string::npos) << out;
  EXPECT_NE(out.find("write server=https://127.0.0.1"), std::string::npos) << out;
}

// A TLS server that takes no handshake this tool can make (one that wants
// a name it was not given, or other versions) answers both a plain request
// and a hello with an alert record: that is TLS too, and the build's plain
// http is the likely cause.
TEST_F(OperatorRoadTest, UpdateCheckTakesATlsAlertForTls) {
  const std::string running = Build("running", "1.2", m_server.Port());
  // A fatal handshake_failure alert, TLS 1.2 record.
  m_server.AnswerEverything(std::string("\x15\x03\x03\x00\x02\x02\x28", 7));
  std::string out;
  EXPECT_EQ(Run("update-check " + Quote(running), out), 1) << out;
  EXPECT_NE(out.find("speaks TLS (https), but this build asks it in plain http"), std::string::npos) << out;
}

// A validly signed, newer build for another platform at a client's URL: the
// client would delete it (its swap takes only a program for its own
// machine), and update-check says so, whichever way round.
TEST_F(OperatorRoadTest, UpdateCheckRefusesASignedBuildForAnotherMachine) {
  TestElfLayout linux;
  linux.phoff = 64;
  linux.segments = {{0, 0x800}};
  linux.shoff = 0x800;
  linux.sections = {{0, 0, 0}, {0x100, 0x700}};
  WriteBytes(m_dir / "launcher-linux", BuildTestElfImage(linux));
  const struct {
    const char* running;
    const char* served;
    const char* says;
  } kDirections[] = {
      {"launcher.exe", "launcher-linux",
       "the signed build is ELF64 x86-64, not a program for the machine "
       "of this build (PE32)"},
      {"launcher-linux", "launcher.exe",
       "the signed build is PE32, not a program for the machine of this "
       "build (ELF64 x86-64)"},
  };
  for (const auto& d : kDirections) {
    SCOPED_TRACE(d.running);
    const std::string running = Build("running", "1.2", m_server.Port(), "127.0.0.1", d.running);
    const std::string next = Build("next", "1.3", m_server.Port(), "127.0.0.1", d.served);
    std::string out;
    ASSERT_EQ(Sign(next, "k1.pem", out), 0) << out;
    m_server.Serve("/game/version.txt", 200, "1.3\r\n");
    m_server.Serve("/game/game.exe", 200, TextOf(ReadBytes(next)));
    m_server.Serve("/game/game.exe.sig", 200, TextOf(ReadBytes(next + ".sig")));
    EXPECT_EQ(Run("update-check " + Quote(running), out), 1) << out;
    EXPECT_NE(out.find("a player's client would refuse and delete the download: "), std::string::npos) << out;
    EXPECT_NE(out.find(d.says), std::string::npos) << out;

    // Its own platform's build of the same version is installed.
    const std::string own = Build("own", "1.3", m_server.Port(), "127.0.0.1", d.running);
    ASSERT_EQ(Sign(own, "k1.pem", out), 0) << out;
    m_server.Serve("/game/game.exe", 200, TextOf(ReadBytes(own)));
    m_server.Serve("/game/game.exe.sig", 200, TextOf(ReadBytes(own + ".sig")));
    EXPECT_EQ(Run("update-check " + Quote(running), out), 0) << out;
    EXPECT_NE(out.find("a player's client would install 1.3: "), std::string::npos) << out;
  }
}

}  // namespace

// Authenticode: the order is pack, code-sign, then sign the update (which
// covers the final bytes). osslsigncode appends the certificate table after
// the archive; the launcher's reading code must still find the archive.
class CodeSignedBuildTest : public OperatorRoadTest {
 protected:
  // A throwaway self-signed certificate, then osslsigncode over `exe`.
  bool CodeSign(const std::string& exe, const std::string& out) {
    std::string log;
    const std::string key = Quote(m_dir / "cs-key.pem"), cert = Quote(m_dir / "cs-cert.pem");
    // -nodes leaves the key without a passphrase, so the signing step can run unattended. The
    // single quotes keep the subject with its spaces as one argument.
    if (RunProgram("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Road Test Operator' "
                   "-keyout " +
                       key + " -out " + cert + " 2>&1",
                   log) != 0) {
      // Records the tool's output and returns false; the ASSERT_TRUE in the caller then ends the
      // test.
      ADD_FAILURE() << "openssl req: " << log;
      return false;
    }
    if (RunProgram("osslsigncode sign -certs " + cert + " -key " + key + " -in " + Quote(exe) + " -out " +
                       Quote(out) + " 2>&1",
                   log) != 0) {
      ADD_FAILURE() << "osslsigncode (installed by scripts/setup): " << log;
      return false;
    }
    return true;
  }
};

TEST_F(CodeSignedBuildTest, ArchiveStillOpensAndTheUpdateSignatureCoversTheCodeSignature) {
  const std::string exe = Build("game", "1.2", m_server.Port());
  const std::string signedExe = m_dir / "signed.exe";
  ASSERT_TRUE(CodeSign(exe, signedExe));
  // Shows that a certificate table was really added, so the checks below do not run on an
  // unchanged copy.
  ASSERT_GT(ReadBytes(signedExe).size(), ReadBytes(exe).size());

  std::string out;
  EXPECT_EQ(Run("list " + Quote(signedExe), out), 0) << out;
  EXPECT_NE(out.find("config/cg.txt"), std::string::npos) << out;
  // The name must be the subject of the certificate made in CodeSign, so the two texts have to
  // change together.
  EXPECT_NE(out.find("code signature: present (Authenticode), signed by CN = Road Test Operator"),
            std::string::npos)
      << out;

  ASSERT_EQ(Sign(signedExe, "k1.pem", out), 0) << out;
  EXPECT_EQ(Run("verify " + Quote(signedExe), out), 0) << out;
  // Code-signing after the update signature changes the bytes it covers.
  EXPECT_EQ(Run("verify " + Quote(exe) + " --sig " + Quote(signedExe + ".sig"), out), 1) << out;

  WriteGoodSkin(m_dir / "again");
  // Packing onto a code-signed program must say that it drops the code signature, and the result
  // must still list as an ordinary unsigned build.
  EXPECT_EQ(Run("pack --exe " + Quote(signedExe) + " --skin " + Quote(m_dir / "again") + " -o " +
                    Quote(m_dir / "repacked.exe"),
                out),
            0);
  EXPECT_NE(out.find("digital signature was dropped"), std::string::npos) << out;
  EXPECT_EQ(Run("list " + Quote(m_dir / "repacked.exe"), out), 0) << out;
  EXPECT_NE(out.find("code signature: none"), std::string::npos) << out;
}
