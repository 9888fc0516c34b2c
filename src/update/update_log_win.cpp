// The Windows client's update log (update_log.h) under the player's local
// application data (%LOCALAPPDATA%, CSIDL_LOCAL_APPDATA), which stays on
// this machine rather than roaming with the profile. Written by the update
// worker; paths in the system code page.
#include <windows.h>
#include <shlobj.h>

#include "update/http_transfer.h"
#include "update/update_log.h"
#include "platform/unique_win.h"

namespace {

int64_t UnixSecondsNow() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  // 100 ns ticks since 1601 to seconds since 1970.
  return static_cast<int64_t>((ticks - 116444736000000000ULL) / 10000000ULL);
}

bool WriteAll(HANDLE file, const std::string& data) {
  DWORD written = 0;
  return ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
         written == data.size();
}

// The file's last kUpdateLogMaxBytes at most; whole tells whether that was
// all of it.
bool ReadTail(const std::string& path, std::string& out, bool& whole) {
  out.clear();
  whole = true;
  unique_hfile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return false;
  if (static_cast<unsigned long long>(size.QuadPart) > kUpdateLogMaxBytes) {
    whole = false;
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - static_cast<LONGLONG>(kUpdateLogMaxBytes);
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return false;
  }
  out.resize(kUpdateLogMaxBytes);
  DWORD read = 0;
  if (!::ReadFile(file.get(), &out[0], static_cast<DWORD>(out.size()), &read, nullptr)) return false;
  out.resize(read);
  return true;
}

}  // namespace

bool AppendUpdateLog(std::string_view text) {
  char base[MAX_PATH] = "";
  if (!::SHGetSpecialFolderPathA(nullptr, base, CSIDL_LOCAL_APPDATA, TRUE)) return false;
  const std::string name = ApplicationName();
  if (name.empty()) return false;
  const std::string folder = std::string(base) + "\\launcher";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\" + name).c_str(), nullptr);
  const std::string path = UpdateLogPath(base, name, '\\');

  const std::string line = UpdateLogLine(UnixSecondsNow(), text);
  std::string existing;
  bool whole = true;
  if (!ReadTail(path, existing, whole)) return false;
  const std::string content = AppendToBoundedLog(existing, line);
  if (whole && content.size() == existing.size() + line.size()) {
    unique_hfile file(::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.get(), line);
  }
  // Trimmed: the new content beside it, then moved over it in one step.
  const std::string next = path + ".new";
  {
    unique_hfile file(::CreateFileA(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !WriteAll(file.get(), content)) {
      file.reset();
      ::DeleteFileA(next.c_str());
      return false;
    }
  }
  if (::MoveFileExA(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFileA(next.c_str());
  return false;
}
