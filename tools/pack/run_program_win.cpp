// The Windows half of run_program.h: CreateProcessW on a command line built
// by the C runtime's quoting rules, so the program reads back the very
// arguments given. Batch files are refused: CreateProcess hands them to
// cmd.exe, which would read the command line by other rules.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/unique_win.h"
#include "run_program.h"

int RunAndWait(const std::vector<std::string>& argv, std::string& why) {
  if (argv.empty()) {
    why = "no program given";
    return -1;
  }
  if (IsWindowsBatchFile(argv[0])) {
    why = argv[0] +
          ": a batch file runs through cmd.exe, which reads arguments by other rules; name the signing "
          "program itself";
    return -1;
  }
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + QuoteWindowsArgument(arg);
  std::wstring wide = std::filesystem::u8path(line).wstring();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    why = argv[0] + ": " + std::system_category().message(static_cast<int>(GetLastError()));
    return -1;
  }
  const unique_handle thread(process.hThread);
  const unique_handle child(process.hProcess);
  WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(child.get(), &code)) {
    why = argv[0] + ": its exit code cannot be read";
    return -1;
  }
  return static_cast<int>(code);
}
