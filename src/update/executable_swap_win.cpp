#include "update/executable_swap.h"

#include <windows.h>

#include <cstdlib>

#include "platform/unique.h"
#include "update/swap_script.h"
#include "update/update_rules.h"

namespace {

// The system code page decides what a double-byte character is, so a path
// walks the same way here as in every A function that receives it.
bool IsSystemLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

void StartScriptIgnoringOutcome(const std::string& scriptPath) { StartSwapScript(scriptPath); }

[[noreturn]] void ExitProcessNormally(int exitCode) { std::exit(exitCode); }

bool CurrentDirectory(std::string& out) {
  char dir[kMaxPathBytes] = "";
  const DWORD length = ::GetCurrentDirectoryA(kMaxPathBytes, dir);
  if (length == 0 || length >= kMaxPathBytes) return false;
  out.assign(dir, length);
  return true;
}

bool ExecutablePath(std::string& out) {
  char path[kMaxPathBytes] = "";
  const DWORD length = ::GetModuleFileNameA(nullptr, path, kMaxPathBytes);
  // A full buffer means the path was cut.
  if (length == 0 || length >= kMaxPathBytes) return false;
  out.assign(path, length);
  return true;
}

}  // namespace

const SwapActions& ProcessSwapActions() {
  static const SwapActions actions{&StartScriptIgnoringOutcome, &ExitProcessNormally};
  return actions;
}

bool WriteSwapScript(const std::string& scriptPath, const std::string& exePath,
                     const std::string& downloadPath) {
  const std::string script = BuildSwapScript(exePath, downloadPath, &IsSystemLeadByte);
  unique_hfile file(::CreateFileA(scriptPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file.get(), script.data(), static_cast<DWORD>(script.size()), &written, nullptr) &&
      written == script.size();
  if (!::CloseHandle(file.release()) || !ok) {
    ::DeleteFileA(scriptPath.c_str());
    return false;
  }
  return true;
}

bool StartSwapScript(const std::string& scriptPath) {
  // Quoted: unquoted, a path with a space would be tried piece by piece as
  // a program name ("C:\Program Files\..." runs "C:\Program.exe" if there is
  // one) before the script itself is found.
  std::string commandLine = "\"" + scriptPath + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process)) {
    return false;
  }
  // The script runs on its own; nobody waits for it.
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

bool SwapExecutable(const std::string& downloadPath, const SwapActions& actions) {
  std::string currentDir;
  std::string exePath;
  if (!CurrentDirectory(currentDir) || !ExecutablePath(exePath)) return false;
  const std::string scriptPath = SwapScriptPath(currentDir);
  if (scriptPath.size() + 1 > kMaxPathBytes) return false;
  // The script renames in the download's folder and starts the executable's
  // path: the download goes beside the executable first.
  std::string placedDownload = downloadPath;
  const std::string besideExe = DownloadPlaceForSwap(exePath, downloadPath, &IsSystemLeadByte);
  if (!besideExe.empty()) {
    if (besideExe.size() + 1 > kMaxPathBytes ||
        !::MoveFileExA(downloadPath.c_str(), besideExe.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)) {
      return false;
    }
    placedDownload = besideExe;
  }
  if (!WriteSwapScript(scriptPath, exePath, placedDownload)) {
    if (!besideExe.empty()) ::MoveFileExA(besideExe.c_str(), downloadPath.c_str(), MOVEFILE_COPY_ALLOWED);
    return false;
  }
  actions.startScript(scriptPath);
  actions.endProcess(0);
  return true;
}
