// The executable swap for real: swap_helper (standing in for a launcher
// that has verified a download) writes the script and ends; Wine's command
// interpreter runs the script, which renames the helper to the backup name,
// gives the download the helper's name and starts it. The download is a
// packed launcher that starts and ends without a window (no links), removing
// the backup and the script on its way: what is left is the new executable
// under the old name, and nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_driver.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;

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
  EXPECT_EQ(code, 0u) << "3: the swap came back without ending the process";

  // The script waits about a second before it renames; the new launcher then
  // removes the backup and the script as it starts.
  const std::set<std::string> expected = {u8"游戏 launcher.exe"};
  std::set<std::string> files;
  const DWORD start = GetTickCount();
  do {
    Sleep(100);
    files = FilesIn(dir);
  } while (files != expected && GetTickCount() - start < kTimeoutMs);
  ASSERT_EQ(files, expected);
  EXPECT_TRUE(ReadWholeFile(exe) == newLauncher) << "the old name does not hold the new executable";
}

}  // namespace
