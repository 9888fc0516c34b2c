// The update worker run for real on its own thread, against the loopback
// server, with the signature fixtures of win_signature_tests (a payload
// signed with key A). The swap's script is written for real; only its two
// process-leaving steps (start the script, end the process) are replaced by
// recorders, so the test process keeps running and its executable stays put.
//
// Each case checks the one posted message, what was asked of the server and
// every file left in the working directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "loopback_http_server.h"
#include "net_test_support.h"
#include "update/swap_script.h"
#include "update/update_checker.h"
#include "update/update_messages.h"

namespace {

constexpr DWORD kRunTimeoutMs = 60000;
constexpr unsigned kSwapped = 0xFFFFFFFFu;  // no message: the swap ended the "process"
constexpr unsigned kNoOther = 0xFFFFFFFEu;

const char kVersionPath[] = "/update/ver.txt";
const char kExePath[] = "/update/game.exe";
const char kSigPath[] = "/update/game.exe.sig";

// What the swap's replaced steps saw. Written by the worker thread before
// it sets the event, read by the test thread after the event.
struct SwapRecord {
  HANDLE ended = nullptr;
  std::string script;
  int exitCode = -1;
  int starts = 0;
} g_swap;

void RecordStart(const std::string& scriptPath) {
  g_swap.script = scriptPath;
  ++g_swap.starts;
}
void RecordEnd(int exitCode) {
  g_swap.exitCode = exitCode;
  SetEvent(g_swap.ended);
}

bool IsSystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

enum class Exe { Signed, Tampered, HtmlPage, Missing, Cut, ChunkedCut };
enum class Sig { Good, Missing, HtmlPage };
enum class Key { A, B, None };
enum class Server { Up, Refused, NotConfigured };
enum class Left { Nothing, EmptyVersionFile, EmptyExe, CompleteExe, ScriptAndExe };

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
  unsigned message;    // or kSwapped
  const char* asked;   // the requests, in order: v(ersion) e(xe) s(ignature)
  Left left;
  unsigned orMessage = kNoOther;  // also right, where the platform differs
};

const CheckCase kCases[] = {
    {"newer_signed", "1.9", 200, "1.10\r\nnotes", Exe::Signed, Sig::Good, Key::A, Server::Up, false, kSwapped,
     "ves", Left::ScriptAndExe},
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
    {"version_404", "1.0", 404, "", Exe::Signed, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "v", Left::EmptyVersionFile},
    {"refused", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::A, Server::Refused, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "", Left::Nothing},
    {"no_server_setting", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::A, Server::NotConfigured, false,
     WM_UPDATE_VERSION_FETCH_FAILED, "", Left::Nothing},
    {"exe_404", "1.0", 200, "1.1", Exe::Missing, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_EXE_FETCH_FAILED, "ve", Left::EmptyExe},
    {"exe_cut", "1.0", 200, "1.1", Exe::Cut, Sig::Good, Key::A, Server::Up, false, WM_UPDATE_EXE_FETCH_FAILED,
     "ve", Left::Nothing},
    // A chunked body cut short reads as complete through Wine's WinInet; then
    // only the signature stops it (a WinInet that notices fails the fetch).
    {"exe_chunked_cut", "1.0", 200, "1.1", Exe::ChunkedCut, Sig::Good, Key::A, Server::Up, false,
     WM_UPDATE_SIGNATURE_FAILED, "ves", Left::Nothing, WM_UPDATE_EXE_FETCH_FAILED},
    {"script_blocked", "1.0", 200, "1.1", Exe::Signed, Sig::Good, Key::A, Server::Up, true,
     WM_UPDATE_SCRIPT_FAILED, "ves", Left::CompleteExe},
};

// The one message the run posts (or kSwapped when the swap's end step ran
// instead), or false on time-out.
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
    if (WaitForSingleObject(g_swap.ended, 20) == WAIT_OBJECT_0) {
      *outcome = kSwapped;
      return true;
    }
  }
  return false;
}

// Messages for `checker` that arrive within a short while: after its one
// outcome there must be none.
int StrayMessages(HWND window, const void* checker) {
  int stray = 0;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) {
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      if (msg.wParam == reinterpret_cast<WPARAM>(checker)) ++stray;
    }
    Sleep(10);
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

class UpdateCheck : public ::testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    m_payload = Fixture("payload.bin");
    m_signature = Fixture("payload.bin.sig");
    m_keyA = AsText(Fixture("key_a.pub"));
    m_keyB = AsText(Fixture("key_b.pub"));
    ASSERT_EQ(m_payload.size(), 1505u) << "fixtures missing";
    ASSERT_FALSE(m_signature.empty());

    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    m_previousDir = previous;
    m_dir = ScratchDir(std::string("check_") + GetParam().name);
    ASSERT_TRUE(SetCurrentDirectoryA(m_dir.c_str()));

    m_window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    g_swap = SwapRecord{};
    g_swap.ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(m_server.Start());
  }

  void TearDown() override {
    SetCurrentDirectoryA(m_previousDir.c_str());
    if (m_window) DestroyWindow(m_window);
    if (g_swap.ended) CloseHandle(g_swap.ended);
    g_swap.ended = nullptr;
  }

  void ServeCase(const CheckCase& c) {
    const std::string html = "<html><body>Service unavailable</body></html>";
    m_server.Serve(kVersionPath, HttpReply{c.versionStatus, c.versionBody});
    std::string exe = AsText(m_payload);
    switch (c.exe) {
      case Exe::Signed:
        m_server.Serve(kExePath, HttpReply{200, exe});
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
    }
  }

  std::string KeyFor(Key key) const {
    return key == Key::A ? m_keyA : key == Key::B ? m_keyB : std::string();
  }

  Bytes m_payload;
  Bytes m_signature;
  std::string m_keyA;
  std::string m_keyB;
  std::string m_previousDir;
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
  checker.SetSwapActions(SwapActions{&RecordStart, &RecordEnd});
  EXPECT_EQ(checker.WorkingDirectory(), m_dir);
  ASSERT_TRUE(StartUpdateCheck(&checker));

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
  EXPECT_EQ(StrayMessages(m_window, &checker), 0);

  const std::vector<std::string> files = FileNames(m_dir);
  Bytes bytes;
  switch (c.left) {
    case Left::Nothing:
      EXPECT_TRUE(files.empty()) << files.size() << " file(s), first: " << files[0];
      break;
    case Left::EmptyVersionFile:
    case Left::EmptyExe: {
      const std::string suffix = c.left == Left::EmptyExe ? "game.exe" : "ver.txt";
      ASSERT_EQ(files.size(), 1u);
      EXPECT_TRUE(HasTickPrefix(files[0], suffix)) << files[0];
      ASSERT_TRUE(ReadBytes(m_dir + "\\" + files[0], bytes));
      EXPECT_TRUE(bytes.empty());
      break;
    }
    case Left::CompleteExe:
      ASSERT_EQ(files.size(), 1u);
      EXPECT_TRUE(HasTickPrefix(files[0], "game.exe")) << files[0];
      ASSERT_TRUE(ReadBytes(m_dir + "\\" + files[0], bytes));
      EXPECT_TRUE(bytes == m_payload);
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
      EXPECT_TRUE(bytes == m_payload);
      const std::string script = m_dir + "\\Launcher_update.bat";
      ASSERT_TRUE(ReadBytes(script, bytes));
      EXPECT_EQ(AsText(bytes), BuildSwapScript(OwnPath(), download, &IsSystemLeadByte));
      EXPECT_EQ(g_swap.script, script);
      EXPECT_EQ(g_swap.starts, 1);
      EXPECT_EQ(g_swap.exitCode, 0);
      break;
    }
  }
  if (c.message != kSwapped) {
    EXPECT_EQ(g_swap.starts, 0);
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
  const std::string dir = ScratchDir("check_long_path");
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  const std::string longName(260 - dir.size(), 'v');
  UpdateChecker checker(window, "1.0", "127.0.0.1", server.Port(), "/" + longName, kExePath, "");
  checker.SetSwapActions(SwapActions{&RecordStart, &RecordEnd});
  checker.Run();  // on this thread: the outcome is posted before Run returns
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_UPDATE_VERSION_FETCH_FAILED);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(FileNames(dir).empty());

  SetCurrentDirectoryA(previous);
  DestroyWindow(window);
}

}  // namespace
