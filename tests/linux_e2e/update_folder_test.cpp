// Where the Linux launcher's update writes: into the launcher's own folder
// and nowhere else, only when that folder can be written, and nothing left
// behind when the launcher is terminated mid-download. Read-only folders are
// made in a private mount namespace of the launcher's own (unshare and a
// read-only bind mount): the tests run as root, whom a mode bit does not stop.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

const char kTitle[] = u8"星陨传说";
const char kVersionPath[] = "/update/version.txt";  // the sample skin's versionUrl
const char kExePath[] = "/update/launcher.exe";     // and exeUrl

// Every name directly in folder (files, folders, links), but . and ..
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  if (dir) closedir(dir);
  return names;
}

std::string Listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// The names in folder that hold `part`.
std::set<std::string> NamesWith(const std::string& folder, const std::string& part) {
  std::set<std::string> found;
  for (const std::string& name : NamesIn(folder))
    if (name.find(part) != std::string::npos) found.insert(name);
  return found;
}

// An update server whose build never finishes arriving: the version file
// announces 1.1, the build's answer promises 8 MiB and sends 64 KiB, then
// holds the connection until the server goes.
class StallingServer {
 public:
  StallingServer() {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listen, 8) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~StallingServer() {
    m_stop = true;
    if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    for (int client : m_held) close(client);
    if (m_listen >= 0) close(m_listen);
  }
  int Port() const { return m_port; }
  bool BuildAsked() const { return m_buildAsked; }

 private:
  void Run() {
    while (!m_stop) {
      const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      std::string request;
      char block[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, block, sizeof(block), 0);
        if (got <= 0) break;
        request.append(block, static_cast<size_t>(got));
      }
      std::string answer;
      if (request.rfind(std::string("GET ") + kVersionPath + " ", 0) == 0) {
        answer = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n1.1\r\n";
      } else if (request.rfind(std::string("GET ") + kExePath + " ", 0) == 0) {
        answer = "HTTP/1.0 200 OK\r\nContent-Length: 8388608\r\n\r\n" + std::string(64 * 1024, 'x');
        m_buildAsked = true;
      } else {
        answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      }
      (void)!send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      m_held.push_back(client);  // the build's answer never ends
    }
  }

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_buildAsked{false};
  std::vector<int> m_held;
  std::thread m_thread;
};

class LinuxUpdateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_server.Port(), 0);
    ASSERT_EQ(RunCommand(std::string("'") + LAUNCHER_PACK_EXE + "' keygen '" + (m_keys / "operator") +
                         "' >/dev/null 2>&1"),
              0);
    m_key = Trimmed(ReadBytes(m_keys / "operator.pub"));
  }

  // The sample skin at `version`, asking updatePort for updates, packed as
  // `out`.
  bool Pack(const std::string& out, const std::string& version, int updatePort) {
    const std::string skin = out + "-skin";
    return CopySampleSkin(skin, m_server.Origin(),
                          {"server=127.0.0.1", "port=" + std::to_string(updatePort), "updateKey=" + m_key,
                           "version=" + version}) &&
           PackLauncher(skin, out);
  }

  // A signed 1.1 offered on m_server; its bytes.
  std::vector<uint8_t> OfferNewer() {
    const std::string newer = m_builds / "newer";
    EXPECT_TRUE(Pack(newer, "1.1", m_server.Port()));
    EXPECT_EQ(RunCommand(std::string("'") + LAUNCHER_PACK_EXE + "' sign '" + newer + "' --key '" +
                         (m_keys / "operator") + "' >/dev/null 2>&1"),
              0);
    const std::vector<uint8_t> exe = ReadBytes(newer);
    const std::vector<uint8_t> sig = ReadBytes(newer + ".sig");
    m_server.Serve(kVersionPath, "1.1\r\n");
    m_server.Serve(kExePath, std::string(exe.begin(), exe.end()));
    m_server.Serve(std::string(kExePath) + ".sig", std::string(sig.begin(), sig.end()));
    return exe;
  }

  // A script that starts `exe` in a mount namespace of its own after
  // `mounts` (shell commands) have run there; written beside the folders it
  // changes, so that it is read before any of them turns read-only.
  std::string Wrapper(const ScratchDir& folder, const std::string& mounts, const std::string& exe) {
    const std::string path = folder / "start-in-namespace";
    WriteText(path, "#!/bin/sh\nexec unshare -m --propagation private /bin/sh -c '" + mounts +
                        " && exec \"$0\"' '" + exe + "'\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  // Whether this machine lets a read-only bind mount be made in a private
  // mount namespace (it needs the privilege to unshare and mount).
  static bool CanMakeFoldersReadOnly() {
    ScratchDir probe;
    return RunCommand("unshare -m --propagation private /bin/sh -c 'mount --bind -o ro \"" + probe.Path() +
                      "\" \"" + probe.Path() + "\" && ! touch \"" + (probe / "written") +
                      "\"' >/dev/null 2>&1") == 0;
  }

  PageServer m_server{"127.0.0.1"};
  ScratchDir m_keys;
  ScratchDir m_builds;
  std::string m_key;
};

// The launcher in home/Game, its folder read-only: no check is made, it says
// so on standard error, and nothing is written anywhere - neither in its
// folder nor, under a name joined wrongly, in the parent.
TEST_F(LinuxUpdateFolder, AReadOnlyLauncherFolderMeansNoUpdateAndSaysSo) {
  if (!CanMakeFoldersReadOnly()) GTEST_SKIP() << "no private mount namespace with read-only binds here";
  OfferNewer();
  ScratchDir home;
  const std::string game = home / "Game";
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  ASSERT_TRUE(Pack(game + "/game", "1.0", m_server.Port()));
  const std::vector<uint8_t> running = ReadBytes(game + "/game");
  const std::string start =
      Wrapper(home, "mount --bind -o ro \"" + game + "\" \"" + game + "\"", game + "/game");

  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(start, home));
  WindowInfo window;
  ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kTitle, &window)) << launcher.StandardError();
  EXPECT_TRUE(WaitUntil([&] {
    return launcher.StandardError().find("launcher: no update: the launcher's folder " + game +
                                         " is not writable") != std::string::npos;
  })) << launcher.StandardError();
  // The update log, in the player's home, says the same.
  std::string log;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint8_t> bytes = ReadBytes(home / ".local/state/launcher/game/update.log");
    log.assign(bytes.begin(), bytes.end());
    return log.find("Z no update: the launcher's folder " + game + " is not writable\n") != std::string::npos;
  })) << log;
  EXPECT_TRUE(launcher.Running());
  EXPECT_EQ(m_server.CountRequests(kVersionPath), 0u);
  EXPECT_TRUE(ReadBytes(game + "/game") == running);
  EXPECT_EQ(NamesIn(game), (std::set<std::string>{"game", "game-skin"})) << Listed(NamesIn(game));
  // In the parent: nothing of the update (the web data folders may come).
  EXPECT_TRUE(NamesWith(home.Path(), "version.txt").empty()) << Listed(NamesIn(home.Path()));
  EXPECT_TRUE(NamesWith(home.Path(), "launcher.exe").empty()) << Listed(NamesIn(home.Path()));
}

// The launcher's parent folder read-only, its own folder writable: the
// update comes, and all its files were made in the launcher's folder.
TEST_F(LinuxUpdateFolder, AReadOnlyParentStillUpdates) {
  if (!CanMakeFoldersReadOnly()) GTEST_SKIP() << "no private mount namespace with read-only binds here";
  const std::vector<uint8_t> newer = OfferNewer();
  ScratchDir home;
  const std::string parent = home / "Games";
  const std::string game = parent + "/Game";
  ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  ASSERT_TRUE(Pack(game + "/game", "1.0", m_server.Port()));
  // Game its own mount first, so that the read-only remount of its parent
  // (carried over with --rbind) leaves it writable.
  const std::string mounts = "mount --bind \"" + game + "\" \"" + game + "\" && mount --rbind \"" + parent +
                             "\" \"" + parent + "\" && mount -o remount,bind,ro \"" + parent + "\"";
  const std::string start = Wrapper(home, mounts, game + "/game");

  LauncherProcess launcher;
  ASSERT_TRUE(launcher.Start(start, home));
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code)) << launcher.StandardError();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReadBytes(game + "/game") == newer) << "not updated; " << launcher.StandardError();
  EXPECT_EQ(NamesIn(parent), (std::set<std::string>{"Game"})) << Listed(NamesIn(parent));
  // The new build started in the namespace and checks again; it goes with
  // the test.
  EXPECT_TRUE(m_server.WaitForRequest(kVersionPath, nullptr, 2));
  EXPECT_TRUE(WaitUntil([&] {
    return NamesIn(game) == std::set<std::string>{"game", "game-skin"};
  })) << Listed(NamesIn(game));
  std::vector<pid_t> started;
  EXPECT_TRUE(WaitUntil([&] { return !(started = ProcessesOf(game + "/game")).empty(); }));
  for (const pid_t pid : started) kill(pid, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(game + "/game").empty(); }));
}

// Terminated while the build is still arriving: the launcher removes its
// private web folder (the bridge) and the partial download before it ends,
// and ends as terminated.
TEST_F(LinuxUpdateFolder, TerminatedMidDownloadItLeavesNothingBehind) {
  StallingServer stalling;
  ASSERT_NE(stalling.Port(), 0);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    ScratchDir home;
    const std::string game = home / "Game";
    ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
    ASSERT_TRUE(Pack(game + "/game", "1.0", stalling.Port()));
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start(game + "/game", home));
    WindowInfo window;
    ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kTitle, &window)) << launcher.StandardError();
    ASSERT_TRUE(WaitUntil([&] { return stalling.BuildAsked() && !NamesWith(game, "launcher.exe").empty(); }))
        << Listed(NamesIn(game));
    ASSERT_FALSE(NamesWith(home / "run", "launcher-web-").empty()) << Listed(NamesIn(home / "run"));

    ASSERT_EQ(kill(launcher.Pid(), signal), 0);
    int code = -1;
    ASSERT_TRUE(launcher.WaitForExit(&code)) << launcher.StandardError();
    EXPECT_EQ(code, 128 + signal);
    EXPECT_EQ(NamesIn(game), (std::set<std::string>{"game", "game-skin"})) << Listed(NamesIn(game));
    EXPECT_TRUE(NamesWith(home / "run", "launcher-web-").empty()) << Listed(NamesIn(home / "run"));
  }
}

}  // namespace
