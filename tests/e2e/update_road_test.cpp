// The self-update as a player meets it: a packed launcher starts with its
// login window, asks the operator's server (a loopback server of the test's
// own) for the version, and when a newer build is announced fetches it with
// its signature. Only a build signed with the key the running launcher
// carries replaces it: the launcher ends, the script renames it to the
// backup name and starts the new build under the old name, and the new
// build clears the leftovers away. Every other answer leaves the running
// launcher alone and no file behind.
// winsock2.h before windows.h.
#include <winsock2.h>

#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../win/net/loopback_http_server.h"
#include "commands.h"
#include "e2e_support.h"
#include "game_window_driver.h"
#include "key_file.h"
#include "process_driver.h"
#include "screen_input.h"
#include "test_signer.h"
#include "update/update_messages.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr char kOldTitle[] = "old build";
constexpr char kNewTitle[] = "new build";

std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// A login window with one close button (link type 3) and the update settings.
std::vector<uint8_t> PackedLauncher(const std::string& title, const std::string& version, uint16_t port,
                                    const std::string& updateKey) {
  const std::string config =
      "[global]\r\ntitle=" + title + "\r\ngameheader=launcher-game:\r\nlinkCount=1\r\n" +
      "server=127.0.0.1\r\nport=" + std::to_string(port) + "\r\nversion=" + version +
      "\r\nversionUrl=/mygame/version.txt\r\nexeUrl=/mygame/MyGame.exe\r\nupdateKey=" + updateKey +
      "\r\n[link1]\r\ntype=3\r\nx=656\r\ny=28\r\n";
  std::vector<uint8_t> exe = LauncherImage();
  const std::vector<uint8_t> archive = MakeArchive({{"config/cg.txt", config},
                                                    {"config/main1.png", SampleSkinFile("main1.png")},
                                                    {"config/1_n.png", SampleSkinFile("3_n.png")},
                                                    {"config/1_d.png", SampleSkinFile("3_d.png")}});
  exe.insert(exe.end(), archive.begin(), archive.end());
  return exe;
}

// The same login window packed onto a bare ELF64 x86-64 header (no program
// or section tables; the image ends with the header): the operator's Linux
// build as far as the Windows client can tell.
std::vector<uint8_t> PackedLinuxLauncher(const std::string& title, const std::string& version, uint16_t port,
                                         const std::string& updateKey) {
  std::vector<uint8_t> exe = PackedLauncher(title, version, port, updateKey);
  const size_t imageSize = LauncherImage().size();
  constexpr size_t kHeader = 64;
  std::vector<uint8_t> elf(kHeader + (exe.size() - imageSize), 0);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), elf.begin());
  elf[16] = 2;        // ET_EXEC
  elf[18] = 62;       // EM_X86_64
  elf[20] = 1;        // EV_CURRENT
  elf[52] = kHeader;  // e_ehsize
  std::copy(exe.begin() + static_cast<std::ptrdiff_t>(imageSize), exe.end(), elf.begin() + kHeader);
  return elf;
}

// The sample skin (login page area, game window pictures) with the update
// settings and `title`, its login page at kLoginPage, which the stand-in
// browser plays.
constexpr char kLoginPage[] = "http://login.test/login.html";

std::vector<uint8_t> PackedSampleLauncher(const std::string& title, const std::string& version, uint16_t port,
                                          const std::string& updateKey) {
  std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""},
                                                          {"title", title},
                                                          {"server", "127.0.0.1"},
                                                          {"port", std::to_string(port)},
                                                          {"version", version},
                                                          {"versionUrl", "/mygame/version.txt"},
                                                          {"exeUrl", "/mygame/MyGame.exe"},
                                                          {"updateKey", updateKey}});
  const std::string sampleLoginUrl = "url=http://127.0.0.1:8765/login.html";
  const size_t at = config.find(sampleLoginUrl);
  if (at == std::string::npos) return {};
  config.replace(at, sampleLoginUrl.size(), std::string("url=") + kLoginPage);
  std::vector<uint8_t> exe = LauncherImage();
  const std::vector<uint8_t> archive = MakeArchive(SampleSkinArchive(config));
  exe.insert(exe.end(), archive.begin(), archive.end());
  return exe;
}

// The visible top-level window of pid titled `title`.
bool HasWindowTitled(DWORD pid, const char* title) {
  for (HWND hwnd : VisibleTopLevelWindowsOf(pid)) {
    char text[64] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    if (std::strcmp(text, title) == 0) return true;
  }
  return false;
}

// Sets a global message hook with message_witness.dll for the life of the
// object: every program started meanwhile logs to `log` the outcome
// messages of an update check as its window takes them.
class UpdateOutcomeWitness {
 public:
  explicit UpdateOutcomeWitness(const std::string& log) : m_log(log) {
    const std::string watch =
        std::to_string(WM_UPDATE_NOT_NEWER) + "," + std::to_string(WM_UPDATE_VERSION_FETCH_FAILED) + "," +
        std::to_string(WM_UPDATE_VERSION_READ_FAILED) + "," + std::to_string(WM_UPDATE_EXE_FETCH_FAILED) +
        "," + std::to_string(WM_UPDATE_SIGNATURE_FAILED) + "," + std::to_string(WM_UPDATE_SCRIPT_FAILED) +
        "," + std::to_string(WM_UPDATE_READY);
    SetEnvironmentVariableW(L"MESSAGE_WITNESS_LOG", Widen(log).c_str());
    SetEnvironmentVariableW(L"MESSAGE_WITNESS_WATCH", Widen(watch).c_str());
    m_module = LoadLibraryW(Widen(MESSAGE_WITNESS_DLL).c_str());
    // Through void (*)(): GetProcAddress's type says nothing of the
    // function's own.
    const auto proc = m_module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                     GetProcAddress(m_module, "WitnessGetMessage")))
                               : nullptr;
    if (proc) m_hook = SetWindowsHookExW(WH_GETMESSAGE, proc, m_module, 0);
  }
  ~UpdateOutcomeWitness() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    if (m_module) FreeLibrary(m_module);
    SetEnvironmentVariableW(L"MESSAGE_WITNESS_LOG", nullptr);
    SetEnvironmentVariableW(L"MESSAGE_WITNESS_WATCH", nullptr);
  }
  UpdateOutcomeWitness(const UpdateOutcomeWitness&) = delete;
  UpdateOutcomeWitness& operator=(const UpdateOutcomeWitness&) = delete;

  bool IsSet() const { return m_hook != nullptr; }
  // The outcomes process `pid` took, in order, as "message message ...".
  std::string OutcomesOf(DWORD pid) const {
    std::string outcomes;
    const std::string text = ReadText(m_log);
    const std::string prefix = std::to_string(pid) + " ";
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      if (text.compare(at, prefix.size(), prefix) == 0) {
        outcomes += (outcomes.empty() ? "" : " ") + text.substr(at + prefix.size(), end - at - prefix.size());
      }
      at = end + 1;
    }
    return outcomes;
  }

 private:
  std::string m_log;
  HMODULE m_module = nullptr;
  HHOOK m_hook = nullptr;
};

class UpdateRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReadTestSigningKey(ReadText(UPDATE_TEST_KEY), &m_key));
    ASSERT_TRUE(m_server.Start());
  }
  void TearDown() override {
    if (!m_exe.empty()) {
      for (DWORD pid : ProcessesRunning(m_exe, 0)) KillProcess(pid);
    }
  }

  // Writes the running build (version 1.0) as game.exe and starts it.
  // workDir: the working directory to start it in; empty: its own folder.
  bool StartOldBuild(const std::string& name, const std::string& updateKey, const std::string& workDir = "") {
    m_dir = ScratchDir(name);
    m_exe = m_dir + "\\" + m_exeName;
    return WriteWholeFile(m_exe, PackedLauncher(kOldTitle, "1.0", m_server.Port(), updateKey)) &&
           m_launcher.Start(m_exe, workDir.empty() ? m_dir : workDir);
  }

  // Serves version 1.1, signed with the test key; the new build's bytes.
  std::vector<uint8_t> PublishSignedNewBuild(const std::string& buildVersion = "1.1") {
    const std::vector<uint8_t> newBuild =
        PackedLauncher(kNewTitle, buildVersion, m_server.Port(), m_key.publicText);
    const std::string signature = SignForTest(m_key, newBuild);
    m_server.Serve("/mygame/version.txt", HttpReply(200, "1.1\r\n"));
    m_server.Serve("/mygame/MyGame.exe", HttpReply(200, std::string(newBuild.begin(), newBuild.end())));
    m_server.Serve("/mygame/MyGame.exe.sig", HttpReply(200, signature));
    return signature.empty() ? std::vector<uint8_t>() : newBuild;
  }

  // The new build's process, once it shows its window; 0 when it does not.
  DWORD WaitForNewBuild() {
    DWORD newPid = 0;
    WaitUntil(
        [&] {
          const std::vector<DWORD> running = ProcessesRunning(m_exe, m_launcher.Pid());
          newPid = running.empty() ? 0 : running.front();
          return newPid && HasWindowTitled(newPid, kNewTitle);
        },
        kTimeoutMs);
    return newPid && HasWindowTitled(newPid, kNewTitle) ? newPid : 0;
  }

  // The download of the executable in m_dir (its tick-prefixed name), or "".
  std::string DownloadedExecutable() const {
    for (const std::string& name : FilesIn(m_dir)) {
      if (name != m_exeName && name.size() > 10 && name.compare(name.size() - 10, 10, "MyGame.exe") == 0) {
        return m_dir + "\\" + name;
      }
    }
    return std::string();
  }

  bool Requested(const std::string& path) const {
    for (const HttpRequestRecord& r : m_server.Requests()) {
      if (r.path == path) return true;
    }
    return false;
  }

  // Once the login window has taken the check's outcome (posted as the
  // check's last act, after it removed what it downloaded), and that
  // outcome is `outcome`: `lastPath` was the last thing asked for, the old
  // build still runs with its login window, and the folder holds game.exe
  // alone, unchanged.
  void ExpectNothingChanged(const UpdateOutcomeWitness& witness, unsigned outcome,
                            const std::string& lastPath) {
    std::string outcomes;
    ASSERT_TRUE(
        WaitUntil([&] { return !(outcomes = witness.OutcomesOf(m_launcher.Pid())).empty(); }, kTimeoutMs))
        << "no outcome was taken";
    EXPECT_EQ(outcomes, std::to_string(outcome));
    const std::vector<HttpRequestRecord> requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, lastPath);
    const std::set<std::string> alone{m_exeName};
    EXPECT_EQ(FilesIn(m_dir), alone) << Join(FilesIn(m_dir));
    EXPECT_FALSE(m_launcher.HasExited());
    EXPECT_TRUE(HasWindowTitled(m_launcher.Pid(), kOldTitle));
    EXPECT_TRUE(ProcessesRunning(m_exe, m_launcher.Pid()).empty());
  }

  // The update log of the running build as m_exeName: the client's is
  // named after its executable, so a test that reads it gives its build a
  // name of its own (the suite's tests may run side by side).
  std::string UpdateLog() const {
    char base[MAX_PATH] = "";
    if (!SHGetSpecialFolderPathA(nullptr, base, CSIDL_LOCAL_APPDATA, FALSE)) return std::string();
    const std::string stem = m_exeName.substr(0, m_exeName.rfind('.'));
    const std::vector<uint8_t> bytes =
        ReadWholeFile(std::string(base) + "\\launcher\\" + stem + "\\update.log");
    return std::string(bytes.begin(), bytes.end());
  }

  TestSigningKey m_key;
  LoopbackHttpServer m_server;
  std::string m_exeName = "game.exe";
  std::string m_dir, m_exe;
  DrivenProcess m_launcher;
};

TEST_F(UpdateRoad, ASignedNewerBuildReplacesTheRunningOne) {
  const std::vector<uint8_t> newBuild = PublishSignedNewBuild();
  ASSERT_FALSE(newBuild.empty());
  UpdateOutcomeWitness witness(ScratchDir("update_road_signed_witness") + "\\outcomes.log");
  ASSERT_TRUE(witness.IsSet()) << "error " << GetLastError();
  m_exeName = "signed_road.exe";
  ASSERT_TRUE(StartOldBuild("update_road_signed", m_key.publicText));
  const std::string logBefore = UpdateLog();

  DWORD code = 1234;
  ASSERT_TRUE(m_launcher.WaitForExit(kTimeoutMs, &code)) << "the old build kept running";
  EXPECT_EQ(code, 0u);

  // The new build runs under the old name with its own window.
  const DWORD newPid = WaitForNewBuild();
  ASSERT_NE(newPid, 0u) << "no window of the new build; files: " << Join(FilesIn(m_dir));
  EXPECT_TRUE(ReadWholeFile(m_exe) == newBuild) << "game.exe is not the signed build";
  // The new build asked again and found itself current: its check has
  // ended (and removed its version file) once its window takes the outcome.
  std::string outcomes;
  EXPECT_TRUE(WaitUntil([&] { return !(outcomes = witness.OutcomesOf(newPid)).empty(); }, kTimeoutMs));
  EXPECT_EQ(outcomes, std::to_string(WM_UPDATE_NOT_NEWER));
  // Each check wrote its line to the player's update log before it posted
  // its outcome: the old build's download, then the new build's own check.
  const std::string log = UpdateLog();
  ASSERT_GT(log.size(), logBefore.size()) << log;
  const std::string added = log.substr(logBefore.size());
  const size_t downloaded = added.find("Z downloaded and verified 1.1: it replaces this build (1.0)");
  EXPECT_NE(downloaded, std::string::npos) << added;
  EXPECT_LT(downloaded, added.find("Z nothing newer: the server announces 1.1, this build is 1.1\n"))
      << added;
  // It removed the backup; the downloads went with the swap.
  const std::set<std::string> running{m_exeName, "Launcher_update.bat"};
  std::set<std::string> files;
  EXPECT_TRUE(WaitUntil([&] { return (files = FilesIn(m_dir)) == running; }, kTimeoutMs)) << Join(files);
  // It removed the script too, but the command interpreter runs the script
  // until the build it started ends and holds the file open until then (a
  // removal pending under Wine; Windows' interpreter lets go between lines):
  // once the new build ends, only game.exe is left.
  KillProcess(newPid);
  const std::set<std::string> alone{m_exeName};
  EXPECT_TRUE(WaitUntil([&] { return (files = FilesIn(m_dir)) == alone; }, kTimeoutMs)) << Join(files);
}

// Started with another working directory (a shortcut's "start in" folder):
// the downloads and the script land there, the new build still takes the
// executable's own name and place.
TEST_F(UpdateRoad, StartedInAnotherFolderTheNewBuildStillTakesTheExecutablesPlace) {
  const std::vector<uint8_t> newBuild = PublishSignedNewBuild();
  ASSERT_FALSE(newBuild.empty());
  const std::string workDir = ScratchDir("update_road_work_folder");
  UpdateOutcomeWitness witness(ScratchDir("update_road_other_folder_witness") + "\\outcomes.log");
  ASSERT_TRUE(witness.IsSet()) << "error " << GetLastError();
  ASSERT_TRUE(StartOldBuild("update_road_other_folder", m_key.publicText, workDir));

  DWORD code = 1234;
  ASSERT_TRUE(m_launcher.WaitForExit(kTimeoutMs, &code)) << "the old build kept running";
  EXPECT_EQ(code, 0u);
  const DWORD newPid = WaitForNewBuild();
  ASSERT_NE(newPid, 0u) << "no window of the new build; files: " << Join(FilesIn(m_dir)) << " / "
                        << Join(FilesIn(workDir));
  EXPECT_TRUE(ReadWholeFile(m_exe) == newBuild) << "game.exe is not the signed build";
  // Beside the executable: the new build alone (it removed the old one's
  // backup from its own folder); in the working directory: the script,
  // until the build it started ends.
  std::set<std::string> files;
  const std::set<std::string> exeFolder{"game.exe"};
  EXPECT_TRUE(WaitUntil([&] { return (files = FilesIn(m_dir)) == exeFolder; }, kTimeoutMs)) << Join(files);
  // The new build checks for updates too, downloading its version file into
  // the working directory: ended while that runs, it would leave the file.
  // Its check has ended (and removed the file) once its window takes the
  // outcome.
  EXPECT_TRUE(WaitUntil([&] { return !witness.OutcomesOf(newPid).empty(); }, kTimeoutMs));
  KillProcess(newPid);
  EXPECT_TRUE(WaitUntil([&] { return (files = FilesIn(workDir)).empty(); }, kTimeoutMs)) << Join(files);
}

enum class Fault {
  Tampered,
  WrongKey,
  NoSignature,
  HtmlPage,
  NotNewer,
  OlderBuild,      // validly signed, but an older build than the running one
  LinuxBuild,      // validly signed and newer, but an ELF image
  OtherMachine,    // validly signed and newer, but a PE for another machine
  OverLimit,       // the executable announces more than 256 MiB
  VersionMissing,  // 404 for the version file
  ExeMissing,      // 404 for the executable
};

struct FaultCase {
  const char* name;
  Fault fault;
  unsigned outcome;    // what the check posts
  const char* logged;  // and writes to the update log
};

class UpdateRefused : public UpdateRoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdateRefused, LeavesTheRunningBuildAndNoFile) {
  const FaultCase& c = GetParam();
  // A build that is older than the running one (1.0), served as the
  // announced 1.1 and signed all the same.
  const char* const buildVersion = c.fault == Fault::OlderBuild ? "0.9" : "1.1";
  std::vector<uint8_t> newBuild =
      c.fault == Fault::LinuxBuild
          ? PackedLinuxLauncher(kNewTitle, buildVersion, m_server.Port(), m_key.publicText)
          : PackedLauncher(kNewTitle, buildVersion, m_server.Port(), m_key.publicText);
  if (c.fault == Fault::OtherMachine) {
    // IMAGE_FILE_HEADER.Machine, after "PE\0\0": ARM64.
    uint32_t pe = 0;
    std::memcpy(&pe, &newBuild[0x3C], sizeof(pe));
    newBuild[pe + 4] = 0x64;
    newBuild[pe + 5] = 0xAA;
  }
  const std::string signature = SignForTest(m_key, newBuild);
  ASSERT_FALSE(signature.empty());
  std::string runningKey = m_key.publicText;
  std::string lastPath = "/mygame/MyGame.exe.sig";
  m_server.Serve("/mygame/version.txt", HttpReply(200, c.fault == Fault::NotNewer ? "1.0\r\n" : "1.1\r\n"));
  m_server.Serve("/mygame/MyGame.exe.sig", HttpReply(200, signature));
  switch (c.fault) {
    case Fault::Tampered:
      newBuild[newBuild.size() / 2] ^= 0x01;
      break;
    case Fault::WrongKey:
      runningKey = ReadText(OTHER_PUBLIC_KEY);
      runningKey.erase(runningKey.find_last_not_of(" \r\n") + 1);
      break;
    case Fault::NoSignature:
      m_server.Serve("/mygame/MyGame.exe.sig", HttpReply(404, "not found"));
      break;
    case Fault::HtmlPage: {
      const std::string page = "<html><body>Service temporarily unavailable</body></html>";
      m_server.Serve("/mygame/MyGame.exe", HttpReply(200, page));
      m_server.Serve("/mygame/MyGame.exe.sig", HttpReply(200, page));
      break;
    }
    case Fault::NotNewer:
      lastPath = "/mygame/version.txt";
      break;
    case Fault::OlderBuild:
    case Fault::LinuxBuild:
    case Fault::OtherMachine:
      break;
    case Fault::OverLimit:
    case Fault::ExeMissing:
      lastPath = "/mygame/MyGame.exe";
      break;
    case Fault::VersionMissing:
      m_server.Serve("/mygame/version.txt", HttpReply(404, "not found"));
      lastPath = "/mygame/version.txt";
      break;
  }
  if (c.fault == Fault::OverLimit) {
    // The body is the build, but the length announced is past the limit:
    // refused before anything is written.
    HttpReply huge(200, std::string(newBuild.begin(), newBuild.end()));
    huge.announcedLength = 256ull * 1024 * 1024 + 1;
    m_server.Serve("/mygame/MyGame.exe", huge);
  } else if (c.fault == Fault::ExeMissing) {
    m_server.Serve("/mygame/MyGame.exe", HttpReply(404, "<html>not found</html>"));
  } else if (c.fault != Fault::HtmlPage) {
    m_server.Serve("/mygame/MyGame.exe", HttpReply(200, std::string(newBuild.begin(), newBuild.end())));
  }
  UpdateOutcomeWitness witness(ScratchDir(std::string("update_refused_witness_") + c.name) +
                               "\\outcomes.log");
  ASSERT_TRUE(witness.IsSet()) << "error " << GetLastError();
  m_exeName = std::string(c.name) + ".exe";
  const std::string logBefore = UpdateLog();
  ASSERT_TRUE(StartOldBuild(std::string("update_refused_") + c.name, runningKey));
  ExpectNothingChanged(witness, c.outcome, lastPath);
  const std::string log = UpdateLog();
  EXPECT_NE(log.find(c.logged, logBefore.size()), std::string::npos) << log;
  EXPECT_TRUE(ReadWholeFile(m_exe) == PackedLauncher(kOldTitle, "1.0", m_server.Port(), runningKey))
      << "game.exe was changed";
  if (c.fault == Fault::NotNewer || c.fault == Fault::VersionMissing) {
    EXPECT_FALSE(Requested("/mygame/MyGame.exe"));
  }
  if (c.fault == Fault::OverLimit || c.fault == Fault::ExeMissing) {
    EXPECT_FALSE(Requested("/mygame/MyGame.exe.sig"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateRefused,
    ::testing::Values(
        FaultCase{"tampered_bytes", Fault::Tampered, WM_UPDATE_SIGNATURE_FAILED,
                  "update refused: the signature does not verify with this build's updateKey"},
        FaultCase{"wrong_key", Fault::WrongKey, WM_UPDATE_SIGNATURE_FAILED,
                  "update refused: the signature does not verify"},
        FaultCase{
            "no_signature", Fault::NoSignature, WM_UPDATE_SIGNATURE_FAILED,
            "update refused: the signature /mygame/MyGame.exe.sig could not be fetched: HTTP status 404"},
        FaultCase{"html_page_with_200", Fault::HtmlPage, WM_UPDATE_SIGNATURE_FAILED,
                  "update refused: the signature"},
        FaultCase{"not_newer", Fault::NotNewer, WM_UPDATE_NOT_NEWER,
                  "nothing newer: the server announces 1.0, this build is 1.0"},
        FaultCase{"signed_older_build_announced_as_newer", Fault::OlderBuild, WM_UPDATE_SIGNATURE_FAILED,
                  "update refused: the signed build says version 0.9, not newer than this build's 1.0"},
        FaultCase{"signed_linux_build", Fault::LinuxBuild, WM_UPDATE_SCRIPT_FAILED,
                  "update refused: the download is no program for this machine"},
        FaultCase{"signed_build_for_another_machine", Fault::OtherMachine, WM_UPDATE_SCRIPT_FAILED,
                  "update refused: the download is no program for this machine"},
        FaultCase{"executable_over_the_size_limit", Fault::OverLimit, WM_UPDATE_EXE_FETCH_FAILED,
                  "but the build /mygame/MyGame.exe could not be fetched: longer than its limit"},
        FaultCase{"version_file_404", Fault::VersionMissing, WM_UPDATE_VERSION_FETCH_FAILED,
                  "no update: the version file /mygame/version.txt could not be fetched: HTTP status 404"},
        FaultCase{"executable_404", Fault::ExeMissing, WM_UPDATE_EXE_FETCH_FAILED,
                  "but the build /mygame/MyGame.exe could not be fetched: HTTP status 404"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The verified download cannot take the old name (held open by another
// program when the script runs): the script puts the old build back under
// its name and starts it again.
TEST_F(UpdateRoad, ASwapWhoseDownloadCannotTakeTheNameLeavesTheOldBuildRunning) {
  const std::vector<uint8_t> newBuild = PublishSignedNewBuild();
  ASSERT_FALSE(newBuild.empty());
  // The signature is answered only once the complete download is held.
  m_server.Hold("/mygame/MyGame.exe.sig");
  ASSERT_TRUE(StartOldBuild("update_road_rollback", m_key.publicText));
  const std::vector<uint8_t> oldBuild = ReadWholeFile(m_exe);
  ASSERT_TRUE(WaitUntil([&] { return Requested("/mygame/MyGame.exe.sig"); }, kTimeoutMs));
  const std::string download = DownloadedExecutable();
  ASSERT_FALSE(download.empty()) << Join(FilesIn(m_dir));
  HeldFile held(download);
  ASSERT_TRUE(held.IsHeld());
  // The old build, once back, must find itself current.
  m_server.Serve("/mygame/version.txt", HttpReply(200, "1.0\r\n"));
  m_server.Release("/mygame/MyGame.exe.sig");

  DWORD code = 1234;
  ASSERT_TRUE(m_launcher.WaitForExit(kTimeoutMs, &code)) << "the update never became ready";
  EXPECT_EQ(code, 0u);
  DWORD againPid = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<DWORD> running = ProcessesRunning(m_exe, m_launcher.Pid());
        againPid = running.empty() ? 0 : running.front();
        return againPid && HasWindowTitled(againPid, kOldTitle);
      },
      kTimeoutMs))
      << "the old build was not started again; files: " << Join(FilesIn(m_dir));
  EXPECT_TRUE(ReadWholeFile(m_exe) == oldBuild) << "game.exe is not the old build";
  EXPECT_FALSE(FileExists(m_dir + "\\Launcher_back_up.exe"));
  EXPECT_FALSE(HasWindowTitled(againPid, kNewTitle));
  KillProcess(againPid);
}

// The login page hands over to the game window while the update server is
// slow; the update becomes ready while the game is played. The old build
// keeps running with its game window until the player closes it; then the
// swap starts the new build.
TEST_F(UpdateRoad, AnUpdateReadyDuringTheGameWaitsUntilTheGameWindowIsClosed) {
  ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL)));
  const std::vector<uint8_t> newBuild = PublishSignedNewBuild();
  ASSERT_FALSE(newBuild.empty());
  m_server.Hold("/mygame/version.txt");

  m_dir = ScratchDir("update_road_during_game");
  m_exe = m_dir + "\\game.exe";
  const std::vector<uint8_t> oldBuild =
      PackedSampleLauncher(kOldTitle, "1.0", m_server.Port(), m_key.publicText);
  ASSERT_FALSE(oldBuild.empty());
  ASSERT_TRUE(WriteWholeFile(m_exe, oldBuild));
  // The game page goes on to a page held until the update is ready.
  const std::string gate = m_dir + "\\go-ahead.txt";
  const std::string scenario = std::string("page ") + kLoginPage +
                               "\nnavigate \"launcher-game:http://game.test/play\"\n"
                               "page http://game.test/play\nnavigate http://game.test/on\n"
                               "page http://game.test/on\nloads-when " +
                               ScenarioString(gate) + "\n";
  const std::string scenarioPath = m_dir + "\\scenario.txt";
  ASSERT_TRUE(WriteWholeFile(scenarioPath, std::vector<uint8_t>(scenario.begin(), scenario.end())));
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", Widen(scenarioPath).c_str());
  const std::string log = m_dir + "\\browser.log";
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", Widen(log).c_str());
  ASSERT_TRUE(m_launcher.Start(m_exe, m_dir));

  HWND game = FindGameWindow(m_launcher.Pid(), kTimeoutMs);
  ASSERT_NE(game, nullptr) << "no game window";
  ASSERT_TRUE(WaitUntil([&] { return Requested("/mygame/version.txt"); }, kTimeoutMs));
  m_server.Release("/mygame/version.txt");

  // Ready: the verified download waits with its script.
  const std::string script = m_dir + "\\Launcher_update.bat";
  ASSERT_TRUE(WaitUntil([&] { return FileExists(script); }, kTimeoutMs))
      << "the update never became ready; files: " << Join(FilesIn(m_dir));
  EXPECT_TRUE(Requested("/mygame/MyGame.exe.sig"));
  // The game goes on: its page, held until now, loads in the same window of
  // the same process; anything readiness set off on the window's thread
  // came before that. Nothing else started.
  ASSERT_TRUE(WriteWholeFile(gate, std::vector<uint8_t>{'g', 'o'}));
  EXPECT_TRUE(
      WaitUntil([&] { return ReadText(log).find("complete top http://game.test/on") != std::string::npos; },
                kTimeoutMs))
      << ReadText(log);
  EXPECT_FALSE(m_launcher.HasExited()) << "the update ended the game";
  EXPECT_TRUE(IsWindowVisible(game));
  EXPECT_EQ(FindGameWindow(m_launcher.Pid(), 0), game);
  EXPECT_TRUE(ProcessesRunning(m_exe, m_launcher.Pid()).empty());
  EXPECT_TRUE(ReadWholeFile(m_exe) == oldBuild);

  // The player closes the game window (close button, then OK).
  PostMessageW(game, WM_COMMAND, MAKEWPARAM(185, BN_CLICKED), 0);
  MessageBoxInfo box;
  ASSERT_TRUE(m_launcher.WaitForMessageBox(kTimeoutMs, &box));
  AnswerMessageBox(box.hwnd, IDOK);
  DWORD code = 1234;
  ASSERT_TRUE(m_launcher.WaitForExit(kTimeoutMs, &code));
  EXPECT_EQ(code, 0u);

  const DWORD newPid = WaitForNewBuild();
  ASSERT_NE(newPid, 0u) << "no window of the new build; files: " << Join(FilesIn(m_dir));
  EXPECT_TRUE(ReadWholeFile(m_exe) == newBuild) << "game.exe is not the signed build";
  KillProcess(newPid);
}

// The operator's release as launcher-pack release makes it (the Windows
// tool's own code, run in this process) from the sample skin at 1.1 and the
// test key, after a previous release of 1.0; its folder served as it is. The
// running 1.0 installs exactly the release's build.
TEST_F(UpdateRoad, AReleaseFolderIsInstalledAsItIs) {
  ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL)));
  // ScratchDir empties a folder of its files only: the skin has one of its
  // own, and the release folder (which release makes) is removed first.
  const std::string work = ScratchDir("update_road_release");
  const std::string skin = ScratchDir("update_road_release_skin");
  const std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"firstUrl", ""},
                                                                {"title", kNewTitle},
                                                                {"server", "127.0.0.1"},
                                                                {"port", std::to_string(m_server.Port())},
                                                                {"version", "1.1"},
                                                                {"versionUrl", "/mygame/version.txt"},
                                                                {"exeUrl", "/mygame/MyGame.exe"},
                                                                {"updateKey", m_key.publicText}});
  for (const auto& file : SampleSkinArchive(config)) {
    const std::string name = file.first.substr(file.first.find('/') + 1);  // "config/x" is the skin's x
    ASSERT_TRUE(
        WriteWholeFile(skin + "\\" + name, std::vector<uint8_t>(file.second.begin(), file.second.end())));
  }
  P256PrivateKey key;
  ASSERT_TRUE(ParsePublicKeyText(m_key.publicText, key.point));
  std::copy(m_key.d.begin(), m_key.d.end(), key.d.begin());
  const std::string keyText = FormatPrivateKeyFile(key);
  ASSERT_TRUE(WriteWholeFile(work + "\\key.pem", std::vector<uint8_t>(keyText.begin(), keyText.end())));
  ASSERT_TRUE(WriteWholeFile(work + "\\previous.txt", std::vector<uint8_t>{'1', '.', '0', '\r', '\n'}));
  const std::string release = work + "\\release-1.1";
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(Widen(release)), ignored);
  CommandOutput output;
  ASSERT_EQ(RunCli({"release", "--skin", skin, "--key", work + "\\key.pem", "-o", release, "--windows",
                    LAUNCHER_EXE, "--previous", work + "\\previous.txt"},
                   output),
            0)
      << output.out << output.err;
  for (const char* name : {"MyGame.exe", "MyGame.exe.sig", "version.txt"}) {
    const std::vector<uint8_t> bytes = ReadWholeFile(release + "\\" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    m_server.Serve(std::string("/mygame/") + name, HttpReply(200, std::string(bytes.begin(), bytes.end())));
  }

  ASSERT_TRUE(StartOldBuild("update_road_release_old", m_key.publicText));
  DWORD code = 1234;
  ASSERT_TRUE(m_launcher.WaitForExit(kTimeoutMs, &code)) << "the old build kept running";
  EXPECT_EQ(code, 0u);
  const DWORD newPid = WaitForNewBuild();
  ASSERT_NE(newPid, 0u) << "no window of the new build; files: " << Join(FilesIn(m_dir));
  EXPECT_TRUE(ReadWholeFile(m_exe) == ReadWholeFile(release + "\\MyGame.exe"))
      << "game.exe is not the release's build";
  KillProcess(newPid);
}

}  // namespace
