// The signed update of the Linux launcher, whole: a loopback server announces
// a version and serves a build and its signature; the launcher (version 1.0)
// is watched from outside - its file, the files beside it, its exit, the
// processes and windows that follow. Builds are packed and signed by the real
// launcher-pack (keygen, pack, sign).
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "launcher_process.h"
#include "loopback_tls.h"
#include "page_server.h"
#include "x_session.h"

namespace {

const char kTitle[] = u8"星陨传说";
const char kVersionPath[] = "/update/version.txt";  // the sample skin's versionUrl
const char kExePath[] = "/update/launcher.exe";     // and exeUrl

// The regular files directly in folder.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    struct stat info {};
    if (stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
      names.insert(entry->d_name);
  }
  if (dir) closedir(dir);
  return names;
}

class LinuxUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_server.Port(), 0);
    ASSERT_EQ(RunCommand(std::string("'") + LAUNCHER_PACK_EXE + "' keygen '" + (m_keys / "operator") +
                         "' >/dev/null 2>&1"),
              0);
    ASSERT_EQ(RunCommand(std::string("'") + LAUNCHER_PACK_EXE + "' keygen '" + (m_keys / "stranger") +
                         "' >/dev/null 2>&1"),
              0);
    m_key = Trimmed(ReadBytes(m_keys / "operator.pub"));
    ASSERT_EQ(m_key.rfind("P256:", 0), 0u);
  }

  // The [global] lines of a build that asks server for updates and trusts
  // the operator's key.
  std::vector<std::string> UpdateSettings(const PageServer& server) const {
    return {"server=127.0.0.1", "port=" + std::to_string(server.Port()), "updateKey=" + m_key};
  }

  // The sample skin at version 1.0, asking server for updates, packed into
  // folder/game and started there; true once its login window shows.
  bool StartRunning(const PageServer& server, const ScratchDir& folder, LauncherProcess& launcher) const {
    WindowInfo window;
    return StartSampleLauncher(server.Origin(), folder, launcher, &window, UpdateSettings(server));
  }

  // The same, asking https://127.0.0.1 on front's port for updates, with the
  // test CA as the only trusted one; its pages still come from m_server.
  bool StartRunningOverTls(const TlsFront& front, const ScratchDir& folder, LauncherProcess& launcher) const {
    WindowInfo window;
    launcher.TrustOnly(m_certs.authority);
    return StartSampleLauncher(
        m_server.Origin(), folder, launcher, &window,
        {"server=https://127.0.0.1", "port=" + std::to_string(front.Port()), "updateKey=" + m_key});
  }

  void MakeCertificates() { ASSERT_TRUE(MakeTestCertificates(m_keys.Path(), m_certs)); }

  // The sample skin at `version`, trusting the operator's key, packed onto
  // `exe` (the Linux launcher unless said otherwise) as `name` under the
  // builds folder; its bytes.
  std::vector<uint8_t> Build(const std::string& name, const std::string& version,
                             const std::string& exe = LAUNCHER_EXE) {
    const std::string skin = m_builds / (name + "-skin");
    const std::string out = m_builds / name;
    std::vector<std::string> settings = UpdateSettings(m_server);
    settings.push_back("version=" + version);
    EXPECT_TRUE(CopySampleSkin(skin, m_server.Origin(), settings));
    EXPECT_EQ(RunCommand(std::string("'") + LAUNCHER_PACK_EXE + "' pack --exe '" + exe + "' --skin '" + skin +
                         "' -o '" + out + "' >/dev/null 2>&1"),
              0);
    return ReadBytes(out);
  }

  // launcher-pack sign with one of the keys; the signature file's bytes.
  std::string Sign(const std::string& name, const std::string& key) {
    const std::string exe = m_builds / name;
    EXPECT_EQ(RunCommand(std::string("'") + LAUNCHER_PACK_EXE + "' sign '" + exe + "' --key '" +
                         (m_keys / key) + "' --force >/dev/null 2>&1"),
              0);
    const std::vector<uint8_t> sig = ReadBytes(exe + ".sig");
    return std::string(sig.begin(), sig.end());
  }

  // The update as server offers it: version 1.1, exe, and sig (none: no
  // signature file).
  static void Offer(PageServer& server, const std::vector<uint8_t>& exe, const std::string* sig) {
    server.Serve(kVersionPath, "1.1\r\n");
    server.Serve(kExePath, std::string(exe.begin(), exe.end()));
    if (sig) server.Serve(std::string(kExePath) + ".sig", *sig);
  }

  // The update log of the launcher started as folder/game (folder is its
  // home too, and no XDG_STATE_HOME is set: the default applies).
  static std::string UpdateLog(const ScratchDir& folder) {
    const std::vector<uint8_t> bytes = ReadBytes(folder / ".local/state/launcher/game/update.log");
    return std::string(bytes.begin(), bytes.end());
  }

  PageServer m_server{"127.0.0.1"};
  ScratchDir m_keys;
  TestCertificates m_certs;
  ScratchDir m_builds;
  std::string m_key;
};

TEST_F(LinuxUpdate, ANewerSignedBuildReplacesTheRunningOneAndStarts) {
  const std::vector<uint8_t> newer = Build("newer", "1.1");
  const std::string sig = Sign("newer", "operator");
  Offer(m_server, newer, &sig);

  ScratchDir folder;
  LauncherProcess launcher;
  ASSERT_TRUE(StartRunning(m_server, folder, launcher));
  const std::string exe = folder / "game";
  const std::vector<uint8_t> older = ReadBytes(exe);
  ASSERT_FALSE(older == newer);

  // The update closes the login window and the process ends, as when the
  // player closes it.
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code)) << launcher.StandardError();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReadBytes(exe) == newer) << "the new build was not installed";
  struct stat info {};
  ASSERT_EQ(stat(exe.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  // The new build starts once the old one has ended, under the same name, and
  // checks again (1.1 is not newer than itself).
  std::vector<pid_t> started;
  ASSERT_TRUE(WaitUntil([&] { return !(started = ProcessesOf(exe)).empty(); })) << launcher.StandardError();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0], launcher.Pid());
  WindowInfo newWindow;
  EXPECT_TRUE(Desktop().WaitForWindow(started[0], kTitle, &newWindow));
  EXPECT_TRUE(m_server.WaitForRequest(kVersionPath, nullptr, 2));

  // Each check wrote its line to the update log: the old build's download,
  // then the new build's own check.
  EXPECT_TRUE(WaitUntil([&] { return UpdateLog(folder).find("nothing newer: ") != std::string::npos; }))
      << UpdateLog(folder);
  const std::string log = UpdateLog(folder);
  EXPECT_LT(log.find("Z downloaded and verified 1.1: it replaces this build (1.0)"),
            log.find("Z nothing newer: the server announces 1.1, this build is 1.1\n"))
      << log;

  // Nothing is left beside it: not the version file, the download or its
  // signature.
  EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"game", "stderr.txt"}));
  kill(started[0], SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(exe).empty(); }));
}

TEST_F(LinuxUpdate, RefusesBuildsItCannotTrust) {
  const std::vector<uint8_t> newer = Build("newer", "1.1");
  const std::string sig = Sign("newer", "operator");
  std::vector<uint8_t> tampered = newer;
  tampered[tampered.size() / 2] ^= 0x01;
  const std::vector<uint8_t> older = Build("older", "0.9");
  const std::string olderSig = Sign("older", "operator");
  const std::string strangerSig = Sign("newer", "stranger");
  // A Windows build of the same release, signed with the right key: it reads
  // and verifies, but cannot run here.
  WriteBytes(m_builds / "plain.exe", BuildPeImage(PeLayout{}));
  const std::vector<uint8_t> windows = Build("windows", "1.1", m_builds / "plain.exe");
  const std::string windowsSig = Sign("windows", "operator");
  struct Case {
    const char* what;
    const std::vector<uint8_t>* exe;
    const std::string* sig;  // null: none on the server
    const char* logged;      // the update log's reason
  };
  const Case cases[] = {
      {"tampered", &tampered, &sig,
       "update refused: the signature does not verify with this build's updateKey"},
      {"unsigned", &newer, nullptr,
       "update refused: the signature /update/launcher.exe.sig could not be fetched: HTTP status 404"},
      {"signed with another key", &newer, &strangerSig, "update refused: the signature does not verify"},
      {"an older signed build", &older, &olderSig,
       "update refused: the signed build says version 0.9, not newer than this build's 1.0"},
      {"a signed build for another system", &windows, &windowsSig,
       "update refused: the download is no program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageServer server("127.0.0.1");
    ASSERT_NE(server.Port(), 0);
    Offer(server, *c.exe, c.sig);

    ScratchDir folder;
    LauncherProcess launcher;
    ASSERT_TRUE(StartRunning(server, folder, launcher));
    const std::vector<uint8_t> running = ReadBytes(folder / "game");

    // The signature is asked for once the build has arrived; then the
    // download goes, and the running build stays as it is, still running.
    ASSERT_TRUE(server.WaitForRequest(std::string(kExePath) + ".sig")) << launcher.StandardError();
    EXPECT_TRUE(WaitUntil([&] {
      return FilesIn(folder.Path()) == std::set<std::string>{"game", "stderr.txt"};
    })) << "left: "
        << FilesIn(folder.Path()).size() << " files";
    // The check tells its decision on standard error once it has been taken
    // on the main loop: after it nothing more is to come.
    EXPECT_TRUE(WaitUntil([&] {
      const std::string said = launcher.StandardError();
      return said.find("launcher: update refused") != std::string::npos ||
             said.find("launcher: no update") != std::string::npos;
    })) << launcher.StandardError();
    EXPECT_EQ(launcher.StandardError().find("update ready"), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return UpdateLog(folder).find(c.logged) != std::string::npos; }))
        << UpdateLog(folder);
    EXPECT_TRUE(launcher.Running());
    EXPECT_EQ(Desktop().WindowsOf(launcher.Pid()).size(), 1u);
    EXPECT_TRUE(ReadBytes(folder / "game") == running) << "the running build was changed";
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"game", "stderr.txt"}));
  }
}

// An https update server whose certificate the test CA signed: trusted in
// this run (the CA stands in for the system's bundle), the build comes
// through a redirect within https and is installed.
TEST_F(LinuxUpdate, UpdatesFromAnHttpsServerTheSystemTrusts) {
  MakeCertificates();
  TlsFront front(m_server.Port(), m_certs.serverCert, m_certs.serverKey);
  ASSERT_NE(front.Port(), 0);
  const std::vector<uint8_t> newer = Build("newer", "1.1");
  const std::string sig = Sign("newer", "operator");
  m_server.Serve(kVersionPath, "1.1\r\n");
  m_server.Redirect(kExePath, "https://127.0.0.1:" + std::to_string(front.Port()) + "/cdn/launcher.exe");
  m_server.Serve("/cdn/launcher.exe", std::string(newer.begin(), newer.end()));
  m_server.Serve(std::string(kExePath) + ".sig", sig);

  ScratchDir folder;
  LauncherProcess launcher;
  ASSERT_TRUE(StartRunningOverTls(front, folder, launcher)) << launcher.StandardError();
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code)) << launcher.StandardError();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReadBytes(folder / "game") == newer) << "the new build was not installed\n"
                                                   << launcher.StandardError();
  EXPECT_EQ(m_server.CountRequests("/cdn/launcher.exe"), 1u);
  EXPECT_GE(front.Handshakes(), 3);  // version file, build (twice: redirect), signature
  // The new build asks its own (plain) server again; it is ended here.
  const std::string exe = folder / "game";
  EXPECT_TRUE(m_server.WaitForRequest(kVersionPath, nullptr, 2));
  for (const pid_t pid : ProcessesOf(exe)) kill(pid, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(exe).empty(); }));
}

// What the client refuses over https: a certificate nobody trusts (the
// handshake fails, not a byte of the version file is asked for), and a
// redirect from https down to http (the http URL is never fetched). Either
// way nothing is installed and the running build goes on as it is.
TEST_F(LinuxUpdate, RefusesAnUntrustedCertificateAndARedirectDownToHttp) {
  MakeCertificates();
  const std::vector<uint8_t> newer = Build("newer", "1.1");
  const std::string sig = Sign("newer", "operator");
  struct Case {
    const char* what;
    bool trusted;
    const char* stderrSays;
  };
  const Case cases[] = {
      {"untrusted certificate", false, "the server's certificate was refused"},
      {"https down to http", true, "was refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageServer backend("127.0.0.1");
    ASSERT_NE(backend.Port(), 0);
    TlsFront front(backend.Port(), c.trusted ? m_certs.serverCert : m_certs.strangerCert,
                   c.trusted ? m_certs.serverKey : m_certs.strangerKey);
    ASSERT_NE(front.Port(), 0);
    Offer(backend, newer, &sig);
    if (c.trusted) backend.Redirect(kVersionPath, backend.Origin() + "/plain/version.txt");
    backend.Serve("/plain/version.txt", "1.1\r\n");

    ScratchDir folder;
    LauncherProcess launcher;
    ASSERT_TRUE(StartRunningOverTls(front, folder, launcher)) << launcher.StandardError();
    const std::vector<uint8_t> running = ReadBytes(folder / "game");
    ASSERT_TRUE(WaitUntil([&] { return launcher.StandardError().find(c.stderrSays) != std::string::npos; }))
        << launcher.StandardError();
    if (c.trusted)
      EXPECT_GE(front.Handshakes(), 1);
    else
      EXPECT_EQ(front.Handshakes(), 0);
    EXPECT_EQ(backend.CountRequests("/plain/"), 0u);
    EXPECT_EQ(backend.CountRequests(kExePath), 0u);
    EXPECT_TRUE(launcher.Running());
    EXPECT_EQ(Desktop().WindowsOf(launcher.Pid()).size(), 1u);
    EXPECT_TRUE(ReadBytes(folder / "game") == running) << "the running build was changed";
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"game", "stderr.txt"}));
  }
}

}  // namespace
