// The executable swap for real: swap_helper (standing in for a launcher
// ending with a verified download) writes the script, starts it and ends;
// Wine's command interpreter runs the script, which renames the helper to the
// backup name, gives the download the helper's name and starts it. The
// download is a packed launcher that starts and ends without a window (no
// links), removing the backup and the script on its way: what is left is the
// new executable under the old name, and nothing else. When a file the script
// must rename is held open by another program, the script waits for the old
// executable, and puts the old executable back when the download cannot take
// its name.
#include <windows.h>
// Process snapshots need the declarations above.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_driver.h"
#include "screen_input.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;

// The ping processes running now (the swap script's waits), each with the
// process that started it.
std::map<DWORD, DWORD> PingProcesses() {
  std::map<DWORD, DWORD> pings;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return pings;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"ping.exe") == 0) pings[entry.th32ProcessID] = entry.th32ParentProcessID;
  }
  CloseHandle(snapshot);
  return pings;
}

// Runs `exe` with one quoted argument in `dir`; the exit code, or false when
// it did not start or end in time.
bool RunWithArgument(const std::string& exe, const std::string& argument, const std::string& dir,
                     DWORD* exitCode) {
  std::wstring command = L"\"" + Widen(exe) + L"\" \"" + Widen(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, Widen(dir).c_str(), &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  const bool ended = WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_OBJECT_0;
  if (ended) {
    GetExitCodeProcess(process.hProcess, exitCode);
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hProcess);
  return ended;
}

TEST(UpdateSwap, TheNewExecutableTakesTheOldNameAndCleansUp) {
  // The scratch folder's name has a space and double-byte characters; the
  // executable's own name has both too.
  const std::string dir = ScratchDir("update_swap");
  const std::string exe = dir + u8"\\游戏 launcher.exe";
  const std::string download = dir + u8"\\123456launcher.exe";

  const std::vector<uint8_t> helper = ReadWholeFile(SWAP_HELPER_EXE);
  ASSERT_FALSE(helper.empty());
  ASSERT_TRUE(WriteWholeFile(exe, helper));
  ASSERT_TRUE(WriteLauncher(download, MakeArchive({{"config/cg.txt", MinimalConfig("", 0)}})));
  const std::vector<uint8_t> newLauncher = ReadWholeFile(download);
  ASSERT_FALSE(newLauncher.empty());

  DWORD code = 1234;
  ASSERT_TRUE(RunWithArgument(exe, download, dir, &code)) << "the helper did not end";
  EXPECT_EQ(code, 0u) << "3: the swap was not started";

  // The script waits about a second before it renames; the new launcher then
  // removes the backup and the script as it starts.
  const std::set<std::string> expected = {u8"游戏 launcher.exe"};
  std::set<std::string> files;
  WaitUntil([&] { return (files = FilesIn(dir)) == expected; }, kTimeoutMs);
  ASSERT_EQ(files, expected);
  EXPECT_TRUE(ReadWholeFile(exe) == newLauncher) << "the old name does not hold the new executable";
}

struct SwapFolder {
  std::string dir, exe, download, backup;
  std::vector<uint8_t> oldBytes, newBytes;
};

// The helper as the old build and a packed launcher as the download.
bool MakeSwapFolder(const std::string& name, SwapFolder& f) {
  f.dir = ScratchDir(name);
  f.exe = f.dir + u8"\\游戏 launcher.exe";
  f.download = f.dir + u8"\\123456launcher.exe";
  f.backup = f.dir + "\\Launcher_back_up.exe";
  f.oldBytes = ReadWholeFile(SWAP_HELPER_EXE);
  if (f.oldBytes.empty() || !WriteWholeFile(f.exe, f.oldBytes)) return false;
  if (!WriteLauncher(f.download, MakeArchive({{"config/cg.txt", MinimalConfig("", 0)}}))) return false;
  f.newBytes = ReadWholeFile(f.download);
  return !f.newBytes.empty();
}

// Runs the helper on the folder's download: it must start the script and end.
::testing::AssertionResult HelperStartsTheSwap(const SwapFolder& f) {
  DWORD code = 1234;
  if (!RunWithArgument(f.exe, f.download, f.dir, &code))
    return ::testing::AssertionFailure() << "the helper did not end";
  if (code != 0)
    return ::testing::AssertionFailure() << "exit code " << code << " (3: the swap was not started)";
  return ::testing::AssertionSuccess();
}

TEST(UpdateSwap, WhenTheDownloadCannotTakeTheNameTheOldBuildIsPutBackAndStarted) {
  SwapFolder f;
  ASSERT_TRUE(MakeSwapFolder("update_swap_rollback", f));
  HeldFile held(f.download);
  ASSERT_TRUE(held.IsHeld());
  ASSERT_TRUE(HelperStartsTheSwap(f));

  // The script starts the executable's path once it is done: the helper,
  // started again without arguments, leaves its marker.
  const std::string marker = f.dir + "\\started-again.txt";
  ASSERT_TRUE(WaitUntil([&] { return FileExists(marker); }, kTimeoutMs)) << "nothing was started";
  EXPECT_TRUE(ReadWholeFile(f.exe) == f.oldBytes) << "the old name does not hold the old build";
  EXPECT_FALSE(FileExists(f.backup));
  // Still held, so the script could not remove it either.
  EXPECT_TRUE(ReadWholeFile(f.download) == f.newBytes);
}

// The old executable cannot be renamed at first (held, as a running
// executable is on Windows): the script keeps trying, once a second, and
// swaps once it comes free.
TEST(UpdateSwap, WaitsForTheOldExecutableToComeFree) {
  SwapFolder f;
  ASSERT_TRUE(MakeSwapFolder("update_swap_retry", f));
  HeldFile held(f.exe);
  ASSERT_TRUE(held.IsHeld());
  ASSERT_TRUE(HelperStartsTheSwap(f));
  // The script waits (a ping) before its first try, and after a failed try
  // waits again before the next: a second ping of the same script is the
  // sign that a try was made while the file was held. Nothing may have
  // moved by then.
  const std::string script = f.dir + "\\Launcher_update.bat";
  ASSERT_TRUE(FileExists(script));
  std::map<DWORD, std::set<DWORD>> pingsByScript;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const auto& [ping, parent] : PingProcesses()) pingsByScript[parent].insert(ping);
        for (const auto& entry : pingsByScript)
          if (entry.second.size() >= 2) return true;
        return false;
      },
      kTimeoutMs))
      << "the script never tried again";
  EXPECT_FALSE(FileExists(f.backup)) << "the held executable was renamed";
  EXPECT_TRUE(FileExists(f.download)) << "the download was moved";
  EXPECT_TRUE(ReadWholeFile(f.exe) == f.oldBytes);
  held.Release();

  // Freed within the script's tries: the new launcher takes the name and
  // clears the leftovers away as it starts.
  const std::set<std::string> expected = {u8"游戏 launcher.exe"};
  std::set<std::string> files;
  ASSERT_TRUE(WaitUntil([&] { return (files = FilesIn(f.dir)) == expected; }, kTimeoutMs))
      << files.size() << " files";
  EXPECT_TRUE(ReadWholeFile(f.exe) == f.newBytes) << "the old name does not hold the new executable";
}

}  // namespace
