// The update worker run for real on its own thread, against the loopback
// server. The builds it is offered are synthetic executables with an
// appended cg.txt, signed with the test key (key A here), and the signature
// fixtures of win_signature_tests (a payload that is no build, signed with
// another key). A ready update writes its script for real; nothing starts
// it (the application would, at its end), so the test process keeps running
// and its executable stays put.
//
// Each case checks the one posted message, what was asked of the server and
// every file left in the working directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loopback_http_server.h"
#include "net_test_support.h"
#include "pe_image_for_tests.h"
#include "platform/text_win.h"
#include "test_signer.h"
#include "update/swap_script.h"
#include "update/update_checker_win.h"
#include "update/update_messages.h"
#include "update/update_rules.h"
#include "zip_writer_for_tests.h"

namespace {

constexpr DWORD kRunTimeoutMs = 60000;
constexpr unsigned kNoOther = 0xFFFFFFFEu;

const char kVersionPath[] = "/update/ver.txt";
const char kExePath[] = "/update/game.exe";
const char kSigPath[] = "/update/game.exe.sig";

// Signed: the build, signed with key A. NoBuild: the fixture payload, which
// is no executable, with its own good signature (key C, the fixtures' A).
enum class Exe { Signed, Tampered, HtmlPage, Missing, Cut, ChunkedCut, NoBuild, OverLimit };
enum class Sig { Good, Missing, HtmlPage, OverLimit };
enum class Key { A, B, C, None };
enum class Server { Up, Refused, NotConfigured };
enum class Left { Nothing, CompleteExe, ScriptAndExe };

struct CheckCase {
  const char* name;
  const char* localVersion;
  int versionStatus;
  const char* versionBody;
  Exe exe;
  Sig sig;
  Key key;
  Server server;
  bool scriptBlocked;  // a folder holds the script's name
  unsigned message;
  const char* asked;  // the requests, in order: v(ersion) e(xe) s(ignature)
  Left left;
  unsigned orMessage = kNoOther;       // also right, where the platform differs
  const char* buildVersion = nullptr;  // the build's own version; null: the announced one
};

const CheckCase kCases[] = {
    {"newer_signed", "1.9", 200, "1.10\r\nnotes", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_READY, "ves", Left::ScriptAndExe},
    {"same_version", "1.2", 200, "1.2\n", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_NOT_NEWER, "v", Left::Nothing},
    {"older_on_server", "2.0", 200, "1.99", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_NOT_NEWER, "v", Left::Nothing},
    {"tampered_bytes", "1.0", 200, "1.1", Exe::Tampered, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    {"wrong_key", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::B, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    {"no_update_key", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::None, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    {"no_signature", "1.0", 200, "1.1", Exe::Signed, Sig::Missing, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    {"html_page_with_200", "1.0", 200, "1.1", Exe::HtmlPage, Sig::HtmlPage, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    // Signed, but not the announced newer build: refused like a bad signature.
    {"signed_older_build_announced_as_newer", "1.3", 200, "1.4", Exe::Signed, Sig::Good, Key::A, Server::Up,
     false, WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing, kNoOther, "1.2"},
    {"signed_running_build_again", "1.3", 200, "1.4", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing, kNoOther, "1.3"},
    {"signed_newer_but_not_announced", "1.3", 200, "1.4", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing, kNoOther, "1.5"},
    {"signed_but_no_build", "1.0", 200, "1.1", Exe::NoBuild, Sig::Good, Key::C, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    {"version_404", "1.0", 404, "", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "v", Left::Nothing},
    {"version_file_over_limit", "1.0", 200, "", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "v", Left::Nothing},
    {"refused", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::A, Server::Refused, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "", Left::Nothing},
    {"no_server_setting", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::A, Server::NotConfigured, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "", Left::Nothing},
    {"exe_404", "1.0", 200, "1.1", Exe::Missing, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_EXE_FETCH_FAILED, "ve", Left::Nothing},
    {"exe_over_limit", "1.0", 200, "1.1", Exe::OverLimit, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_EXE_FETCH_FAILED, "ve", Left::Nothing},
    {"exe_cut", "1.0", 200, "1.1", Exe::Cut, Sig::Good, Key::A, Server::Up, false, WM_UPDATE_EXE_FETCH_FAILED,
     "ve", Left::Nothing},
    // A chunked body cut short reads as complete through Wine's WinInet; then
    // only the signature stops it (a WinInet that notices fails the fetch).
    {"exe_chunked_cut", "1.0", 200, "1.1", Exe::ChunkedCut, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing, WM_UPDATE_EXE_FETCH_FAILED},
    {"signature_over_limit", "1.0", 200, "1.1", Exe::Signed, Sig::OverLimit, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing},
    {"script_blocked", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::A, Server::Up, true,
     WM_UPDATE_SCRIPT_FAILED, "ves", Left::CompleteExe},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The one message the run posts, or false on time-out.
bool AwaitOutcome(HWND window, const void* checker, unsigned* outcome) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kRunTimeoutMs) {
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      if (msg.wParam == reinterpret_cast<WPARAM>(checker) && msg.lParam == 0) {
        *outcome = msg.message;
        return true;
      }
    }
    Sleep(20);
  }
  return false;
}

// A synthetic executable whose appended cg.txt says `version`.
Bytes PackedBuild(const std::string& version) {
  TestPeLayout layout;
  layout.pe32Plus = true;
  layout.sections = {{0x400, 0x600}, {0xA00, 0x200}};
  const std::string config = "[global]\r\nlinkCount=1\r\nversion=" + version + "\r\n[link1]\r\ntype=3\r\n";
  return Concat(
      BuildTestPeImage(layout),
      BuildTestZip({{"config/cg.txt", ToBytes(config), true}, {"config/main1.png", Bytes(300, 0x89)}}).bytes);
}

// Messages for `checker` still queued. Called once its worker has ended,
// when everything it posted is in the queue: after its one outcome there
// must be none.
int StrayMessages(HWND window, const void* checker) {
  int stray = 0;
  MSG msg;
  while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
    if (msg.wParam == reinterpret_cast<WPARAM>(checker)) ++stray;
  }
  return stray;
}

bool HasTickPrefix(const std::string& fileName, const std::string& suffix) {
  if (fileName.size() <= suffix.size() ||
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string tick = fileName.substr(0, fileName.size() - suffix.size());
  const size_t digits = tick[0] == '-' ? 1 : 0;
  return tick.size() > digits && tick.find_first_not_of("0123456789", digits) == std::string::npos;
}

// A scratch folder as the current directory and a message-only window to
// post to, for one run; both undone at the end.
class ScratchRun {
 public:
  explicit ScratchRun(const std::string& name) : dir(ScratchDir(name)) {
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previous);
    m_previous = previous;
    m_entered = SetCurrentDirectoryA(dir.c_str()) != FALSE;
    window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~ScratchRun() {
    SetCurrentDirectoryA(m_previous.c_str());
    if (window) DestroyWindow(window);
  }
  ScratchRun(const ScratchRun&) = delete;
  ScratchRun& operator=(const ScratchRun&) = delete;
  bool IsReady() const { return m_entered && window != nullptr; }

  const std::string dir;
  HWND window = nullptr;

 private:
  std::string m_previous;
  bool m_entered = false;
};

class UpdateCheck : public ::testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    const CheckCase& c = GetParam();
    m_fixturePayload = Fixture("payload.bin");
    m_fixtureSignature = Fixture("payload.bin.sig");
    m_keyB = AsText(Fixture("key_b.pub"));
    m_keyC = AsText(Fixture("key_a.pub"));
    ASSERT_EQ(m_fixturePayload.size(), 1505u) << "fixtures missing";
    ASSERT_FALSE(m_fixtureSignature.empty());
    TestSigningKey key;
    ASSERT_TRUE(ReadTestSigningKey(AsText(Fixture("update_test_key.txt")), &key));
    m_keyA = key.publicText;
    m_build =
        PackedBuild(c.buildVersion ? c.buildVersion : ReadFirstLine(c.versionBody, strlen(c.versionBody)));
    m_signature = AsBytes(SignForTest(key, m_build));
    ASSERT_FALSE(m_signature.empty());
    if (c.exe == Exe::NoBuild) {
      m_build = m_fixturePayload;
      m_signature = m_fixtureSignature;
    }

    m_run = std::make_unique<ScratchRun>(std::string("check_") + GetParam().name);
    ASSERT_TRUE(m_run->IsReady());
    m_dir = m_run->dir;
    m_window = m_run->window;
    ASSERT_TRUE(m_server.Start());
  }

  void ServeCase(const CheckCase& c) {
    const std::string html = "<html><body>Service unavailable</body></html>";
    m_server.Serve(kVersionPath, HttpReply{c.versionStatus, c.versionBody});
    if (std::string(c.name) == "version_file_over_limit") {
      m_server.Serve(kVersionPath, HttpReply{200, "1.1\r\n" + std::string(kMaxSmallDownloadBytes, '#')});
    }
    std::string exe = AsText(m_build);
    HttpReply overLimit{200, exe};
    overLimit.announcedLength = kMaxExecutableDownloadBytes + 1;
    switch (c.exe) {
      case Exe::Signed:
      case Exe::NoBuild:
        m_server.Serve(kExePath, HttpReply{200, exe});
        break;
      case Exe::OverLimit:
        m_server.Serve(kExePath, overLimit);
        break;
      case Exe::Tampered:
        exe[700] = static_cast<char>(exe[700] ^ 0x01);
        m_server.Serve(kExePath, HttpReply{200, exe});
        break;
      case Exe::HtmlPage:
        m_server.Serve(kExePath, HttpReply{200, html});
        break;
      case Exe::Missing:
        break;
      case Exe::Cut:
        m_server.Serve(kExePath, HttpReply{200, exe, HttpReply::Delivery::CutClose});
        break;
      case Exe::ChunkedCut:
        m_server.Serve(kExePath, HttpReply{200, exe, HttpReply::Delivery::ChunkedCut});
        break;
    }
    switch (c.sig) {
      case Sig::Good:
        m_server.Serve(kSigPath, HttpReply{200, AsText(m_signature)});
        break;
      case Sig::Missing:
        break;
      case Sig::HtmlPage:
        m_server.Serve(kSigPath, HttpReply{200, html});
        break;
      case Sig::OverLimit:
        // A good signature, then blanks up to past the limit: readers that
        // took the whole file would find it good.
        m_server.Serve(kSigPath,
                       HttpReply{200, AsText(m_signature) + std::string(kMaxSmallDownloadBytes, ' ')});
        break;
    }
  }

  std::string KeyFor(Key key) const {
    return key == Key::A ? m_keyA : key == Key::B ? m_keyB : key == Key::C ? m_keyC : std::string();
  }

  Bytes m_build;
  Bytes m_signature;
  Bytes m_fixturePayload;
  Bytes m_fixtureSignature;
  std::string m_keyA;
  std::string m_keyB;
  std::string m_keyC;
  std::unique_ptr<ScratchRun> m_run;
  std::string m_dir;
  HWND m_window = nullptr;
  LoopbackHttpServer m_server;
};

TEST_P(UpdateCheck, PostsItsOutcomeAndLeavesOnlyWhatItShould) {
  const CheckCase& c = GetParam();
  ServeCase(c);
  if (c.scriptBlocked) {
    ASSERT_TRUE(CreateDirectoryA((m_dir + "\\Launcher_update.bat").c_str(), nullptr));
  }

  std::string server = "127.0.0.1";
  int32_t port = m_server.Port();
  if (c.server == Server::Refused) port = UnusedLoopbackPort();
  if (c.server == Server::NotConfigured) server.clear();

  UpdateChecker checker(m_window, c.localVersion, server, port, kVersionPath, kExePath, KeyFor(c.key));
  EXPECT_EQ(checker.WorkingDirectory(), m_dir);
  ASSERT_TRUE(checker.Start());

  unsigned outcome = 0;
  ASSERT_TRUE(AwaitOutcome(m_window, &checker, &outcome)) << "no outcome in time";
  std::string asked;
  for (const HttpRequestRecord& r : m_server.Requests()) {
    asked += r.path == kVersionPath ? 'v' : r.path == kExePath ? 'e' : r.path == kSigPath ? 's' : '?';
  }
  if (c.orMessage != kNoOther && outcome == c.orMessage) {
    // The other outcome ends one step earlier.
    EXPECT_EQ(asked + "s", c.asked);
  } else {
    EXPECT_EQ(outcome, c.message);
    EXPECT_EQ(asked, c.asked);
  }
  ASSERT_TRUE(checker.WaitForWorker(kRunTimeoutMs));
  EXPECT_EQ(StrayMessages(m_window, &checker), 0);
  EXPECT_EQ(checker.IsReady(), c.message == WM_UPDATE_READY);

  const std::vector<std::string> files = FileNames(m_dir);
  Bytes bytes;
  switch (c.left) {
    case Left::Nothing:
      EXPECT_TRUE(files.empty()) << files.size() << " file(s), first: " << files[0];
      break;
    case Left::CompleteExe:
      ASSERT_EQ(files.size(), 1u);
      EXPECT_TRUE(HasTickPrefix(files[0], "game.exe")) << files[0];
      ASSERT_TRUE(ReadBytes(m_dir + "\\" + files[0], bytes));
      EXPECT_TRUE(bytes == m_build);
      break;
    case Left::ScriptAndExe: {
      // The script in the working directory; the download beside the
      // executable (this test program), where the script renames it.
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0], "Launcher_update.bat");
      const std::string exeFolder = OwnPath().substr(0, OwnPath().find_last_of('\\'));
      std::string download;
      for (const std::string& name : FileNames(exeFolder)) {
        if (HasTickPrefix(name, "game.exe")) download = exeFolder + "\\" + name;
      }
      ASSERT_FALSE(download.empty()) << "no download beside " << OwnPath();
      ASSERT_TRUE(ReadBytes(download, bytes));
      DeleteFileA(download.c_str());
      EXPECT_TRUE(bytes == m_build);
      const std::string script = m_dir + "\\Launcher_update.bat";
      ASSERT_TRUE(ReadBytes(script, bytes));
      const size_t slash = OwnPath().find_last_of('\\');
      const SwapScriptPaths paths{OwnPath().substr(0, slash), OwnPath().substr(slash + 1),
                                  download.substr(download.find_last_of('\\') + 1)};
      EXPECT_EQ(AsText(bytes), BuildSwapScript(paths, &IsSystemLeadByte));
      EXPECT_EQ(checker.ReadySwap().scriptPath, script);
      EXPECT_EQ(checker.ReadySwap().downloadPath, download);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, UpdateCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.name);
                         });

// A working directory too deep for the download's name: the step fails like
// a download that did not work, and nothing is asked of the server.
TEST(UpdateCheckPaths, ADownloadPathOverTheLimitFailsTheStep) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve("/v.txt", HttpReply{200, "9.9"});
  ScratchRun run("check_long_path");
  ASSERT_TRUE(run.IsReady());
  const std::string& dir = run.dir;
  HWND window = run.window;

  const std::string longName(260 - dir.size(), 'v');
  UpdateChecker checker(window, "1.0", "127.0.0.1", server.Port(), "/" + longName, kExePath, "");
  checker.Run();  // on this thread: the outcome is posted before Run returns
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_UPDATE_VERSION_FETCH_FAILED);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(FileNames(dir).empty());
}

// The application ends while the check is still waiting for the executable:
// asked to stop, the worker gives up at its next block, tells nobody and
// keeps no file; the application then has nothing to swap.
TEST(UpdateCheckStop, AStoppedCheckPostsNothingAndKeepsNoFile) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Start());
  server.Serve(kVersionPath, HttpReply{200, "1.1"});
  server.Serve(kExePath, HttpReply{200, PatternBody(300000, 2)});
  server.Hold(kExePath);
  ScratchRun run("check_stopped");
  ASSERT_TRUE(run.IsReady());
  const std::string& dir = run.dir;
  HWND window = run.window;

  auto checker =
      std::make_unique<UpdateChecker>(window, "1.0", "127.0.0.1", server.Port(), kVersionPath, kExePath, "");
  ASSERT_TRUE(checker->Start());
  const DWORD start = GetTickCount();
  while (server.Requests().size() < 2 && GetTickCount() - start < kRunTimeoutMs) Sleep(20);
  ASSERT_EQ(server.Requests().size(), 2u) << "the executable was never asked for";
  checker->RequestStop();
  server.Release(kExePath);
  ASSERT_TRUE(checker->WaitForWorker(kRunTimeoutMs));
  EXPECT_FALSE(checker->IsReady());
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) << "posted " << msg.message;
  EXPECT_TRUE(FileNames(dir).empty());
  // Nothing ready: the application's end starts nothing and lets go of it.
  EXPECT_FALSE(FinishUpdate(checker, 1000));
  EXPECT_EQ(checker, nullptr);
}

}  // namespace
