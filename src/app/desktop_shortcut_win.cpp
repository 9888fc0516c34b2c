#include "app/desktop_shortcut_win.h"

#include <windows.h>
// The shell-link and folder declarations need the COM headers that
// WIN32_LEAN_AND_MEAN leaves out of windows.h.
#include <objbase.h>
#include <shlobj.h>

#include "app/shortcut_rules.h"
#include "config/launcher_config.h"
#include "platform/com_ptr_win.h"
#include "platform/executable.h"
#include "platform/scoped_startup_win.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"
#include "update/update_rules.h"

namespace {

// Examined link files, at most; 1001 is the established count.
constexpr int kMaxLinksExamined = 1001;

// Search handles need their own traits: they are closed by FindClose, not CloseHandle, and a
// failed search gives INVALID_HANDLE_VALUE rather than null.
struct FindTraits {
  using pointer = HANDLE;
  static pointer Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool IsValid(pointer h) noexcept { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(pointer h) noexcept { ::FindClose(h); }
};
using unique_hfind = unique_any_t<FindTraits>;

// The result code is dropped because a failure leaves the pointer empty, which callers must test
// before use.
ComPtr<IShellLinkA> CreateShellLink() {
  ComPtr<IShellLinkA> link;
  ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                     reinterpret_cast<void**>(link.addressof()));
  return link;
}

// The path as IPersistFile wants it: UTF-16 from the ANSI code page, at most
// MAX_PATH characters (a longer one is refused rather than cut).
bool LinkFileName(const std::string& path, std::wstring& wide) {
  wide = AnsiToWide(path);
  // Strictly less, since MAX_PATH (260) includes the closing NUL: 259 characters is the longest
  // path accepted.
  return !wide.empty() && wide.size() < MAX_PATH;
}

std::string DesktopFolder() {
  char path[kMaxPathBytes] = "";
  if (!::SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return std::string();
  return path;
}

std::string CurrentDirectory() {
  char dir[kMaxPathBytes] = "";
  const DWORD length = ::GetCurrentDirectoryA(kMaxPathBytes, dir);
  // Here a buffer that is too small returns the size needed, not a cut path; the same test catches
  // it.
  if (length == 0 || length >= kMaxPathBytes) return std::string();
  return std::string(dir, length);
}

}  // namespace

bool ReadShortcutTarget(const std::string& linkPath, std::string& target) {
  ComPtr<IShellLinkA> link = CreateShellLink();
  if (!link) return false;
  ComPtr<IPersistFile> file;
  std::wstring wide;
  if (FAILED(link.As(IID_IPersistFile, &file)) || !LinkFileName(linkPath, wide) ||
      FAILED(file->Load(wide.c_str(), STGM_READ))) {
    return false;
  }
  char path[kMaxPathBytes] = "";
  WIN32_FIND_DATAA found{};
  // A link without a file path gives S_FALSE, which FAILED does not catch. The buffer then stays
  // empty and the call returns true with an empty target, which cannot equal the non-empty path
  // searched for.
  if (FAILED(link->GetPath(path, kMaxPathBytes, &found, 0))) return false;
  target = path;
  return true;
}

bool DesktopHasShortcutTo(const std::string& exePath, const std::string& desktopDir) {
  if (exePath.empty() || desktopDir.empty()) return false;
  ScopedCom com;
  const std::string folder = desktopDir + "\\";
  WIN32_FIND_DATAA entry{};
  unique_hfind find(::FindFirstFileA((folder + "*.lnk").c_str(), &entry));
  if (!find) return false;
  int examined = 0;
  // FindFirstFileA has already delivered the first entry, so the body runs before the next is
  // fetched. A link that cannot be read is passed over but still counts towards the limit.
  do {
    std::string target;
    if (ReadShortcutTarget(folder + entry.cFileName, target) && target == exePath) return true;
  } while (++examined < kMaxLinksExamined && ::FindNextFileA(find.get(), &entry));
  return false;
}

void CreateDesktopShortcut(const std::string& targetPath, const std::string& linkPath,
                           const char* iconLocation) {
  // Declared ahead of the interface pointers so that it is destroyed after them: they must be
  // released while COM is still initialised.
  ScopedCom com;
  if (!com.ok()) return;
  ComPtr<IShellLinkA> link = CreateShellLink();
  std::wstring wide;
  if (!link || !LinkFileName(linkPath, wide)) return;
  link->SetPath(targetPath.c_str());
  if (iconLocation) link->SetIconLocation(iconLocation, 0);
  ComPtr<IPersistFile> file;
  // Save comes last because it stores what the link object holds at that moment; FALSE keeps the
  // object from adopting the path as its current file.
  if (SUCCEEDED(link.As(IID_IPersistFile, &file))) file->Save(wide.c_str(), FALSE);
}

void CreateDesktopShortcutIfMissing(const GlobalSettings& settings) {
  const std::string exePath = ExecutablePath();
  const std::string desktopDir = DesktopFolder();
  if (!ShouldSeekDesktopShortcut(exePath, desktopDir, CurrentDirectory())) return;
  if (DesktopHasShortcutTo(exePath, desktopDir)) return;
  std::string linkPath;
  if (!BuildShortcutLinkPath(desktopDir, exePath, settings.initname, linkPath)) return;
  CreateDesktopShortcut(exePath, linkPath);
}
