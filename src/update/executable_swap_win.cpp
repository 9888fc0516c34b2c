#include "update/executable_swap.h"

#include <windows.h>

#include "platform/executable.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"
#include "update/program_machine.h"
#include "update/swap_script.h"
#include "update/update_rules.h"

namespace {

// The system code page decides what a double-byte character is
// (IsSystemLeadByte), so a path walks the same way here as in every A
// function that receives it. The script is read in the OEM code page: its bytes walk by that one's rule.
bool IsOemLeadByte(unsigned char byte) { return ::IsDBCSLeadByteEx(::GetOEMCP(), byte) != FALSE; }

bool CurrentDirectory(std::string& out) {
  char dir[kMaxPathBytes] = "";
  const DWORD length = ::GetCurrentDirectoryA(kMaxPathBytes, dir);
  if (length == 0 || length >= kMaxPathBytes) return false;
  out.assign(dir, length);
  return true;
}

bool ToWide(const std::string& text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return false;
  out.resize(static_cast<size_t>(length));
  return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               &out[0], length) == length;
}

// Wide text in code page `codePage`; false when a character has no place there
// (no best-fit look-alikes: a look-alike would name another file).
bool FromWide(const std::wstring& text, UINT codePage, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  // UTF-8 (and UTF-7) take no default-character argument and express everything.
  const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
  const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, unicode ? nullptr : &usedDefault);
  if (length <= 0 || usedDefault) return false;
  out.resize(static_cast<size_t>(length));
  return ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), &out[0], length,
                               nullptr, unicode ? nullptr : &usedDefault) == length &&
         !usedDefault;
}

bool EncodeForScript(const std::string& path, std::string& out) {
  std::wstring wide;
  return ToWide(path, wide) && FromWide(wide, ::GetOEMCP(), out);
}

bool ShortPathOf(const std::string& path, std::string& out) {
  std::wstring wide;
  if (!ToWide(path, wide)) return false;
  const DWORD length = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (length == 0) return false;
  std::wstring shortForm(length, L'\0');
  const DWORD written = ::GetShortPathNameW(wide.c_str(), &shortForm[0], length);
  if (written == 0 || written >= length) return false;
  shortForm.resize(written);
  return FromWide(shortForm, CP_ACP, out);
}

// The first bytes of a file (fewer at its end); 0 when it cannot be read.
DWORD ReadHead(const std::string& path, uint8_t* out, DWORD limit) {
  unique_hfile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD got = 0;
  if (!file || !::ReadFile(file.get(), out, limit, &got, nullptr)) return 0;
  return got;
}

// True when the download is a program for the machine this build is for
// (SameProgramMachine against the running file): a signed build for Linux,
// or a PE32+ one for a PE32 client, would leave a launcher that cannot start.
bool RunsHere(const std::string& exePath, const std::string& downloadPath) {
  uint8_t own[kProgramHeadReadBytes];
  uint8_t other[kProgramHeadReadBytes];
  const DWORD ownSize = ReadHead(exePath, own, sizeof(own));
  const DWORD otherSize = ReadHead(downloadPath, other, sizeof(other));
  return SameProgramMachine(own, ownSize, other, otherSize);
}

}  // namespace

bool WriteSwapScript(const std::string& scriptPath, const std::string& script) {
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

SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& out) {
  std::string currentDir;
  const std::string exePath = ExecutablePath();
  if (!CurrentDirectory(currentDir) || exePath.empty()) return SwapPreparation::NotWritten;
  const std::string scriptPath = SwapScriptPath(currentDir);
  if (scriptPath.size() + 1 > kMaxPathBytes) return SwapPreparation::NotWritten;
  if (!RunsHere(exePath, downloadPath)) {
    ::DeleteFileA(downloadPath.c_str());
    return SwapPreparation::NotExpressible;
  }
  // The script renames in the executable's folder: the download goes there
  // first.
  std::string placedDownload = downloadPath;
  const std::string besideExe = DownloadPlaceForSwap(exePath, downloadPath, &IsSystemLeadByte);
  if (!besideExe.empty()) {
    if (besideExe.size() + 1 > kMaxPathBytes ||
        !::MoveFileExA(downloadPath.c_str(), besideExe.c_str(),
                       MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)) {
      return SwapPreparation::NotWritten;
    }
    placedDownload = besideExe;
  }
  const ScriptSpelling spelling{&EncodeForScript, &ShortPathOf};
  SwapScriptPaths paths;
  if (!SpellSwapScriptPaths(exePath, placedDownload, spelling, &IsSystemLeadByte, paths)) {
    // No script could name the files: the download is of no use.
    ::DeleteFileA(placedDownload.c_str());
    return SwapPreparation::NotExpressible;
  }
  if (!WriteSwapScript(scriptPath, BuildSwapScript(paths, &IsOemLeadByte))) {
    if (!besideExe.empty()) ::MoveFileExA(besideExe.c_str(), downloadPath.c_str(), MOVEFILE_COPY_ALLOWED);
    return SwapPreparation::NotWritten;
  }
  out.scriptPath = scriptPath;
  out.downloadPath = placedDownload;
  return SwapPreparation::Ready;
}

bool StartPreparedSwap(const PreparedSwap& swap) {
  if (StartSwapScript(swap.scriptPath)) return true;
  ::DeleteFileA(swap.scriptPath.c_str());
  ::DeleteFileA(swap.downloadPath.c_str());
  return false;
}
