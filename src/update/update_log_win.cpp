// The Windows client's update log (update_log.h) under the player's local
// application data (%LOCALAPPDATA%, CSIDL_LOCAL_APPDATA), which stays on
// this machine rather than roaming with the profile. Written by the update
// worker; paths in the system code page.
#include <shlobj.h>
#include <windows.h>

#include "platform/unique_win.h"
#include "update/http_transfer.h"
#include "update/update_log.h"

namespace {

LogTime Now() {
  SYSTEMTIME now{};
  ::GetSystemTime(&now);
  LogTime t;
  t.year = now.wYear;
  t.month = now.wMonth;
  t.day = now.wDay;
  t.hour = now.wHour;
  t.minute = now.wMinute;
  t.second = now.wSecond;
  return t;
}

bool WriteAll(HANDLE file, const std::string& data) {
  DWORD written = 0;
  return ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
         written == data.size();
}

}  // namespace

// One handle, read and written in place: appended to while the line fits,
// rewritten from its newest lines when it would not (a crash in between
// leaves a cut first line, which the next trim drops).
bool AppendUpdateLog(std::string_view text) {
  char base[MAX_PATH] = "";
  if (!::SHGetSpecialFolderPathA(nullptr, base, CSIDL_LOCAL_APPDATA, TRUE)) return false;
  const std::string name = ApplicationName();
  if (name.empty()) return false;
  const std::string folder = std::string(base) + "\\launcher";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\" + name).c_str(), nullptr);
  unique_hfile file(::CreateFileA(UpdateLogPath(base, name, '\\').c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD high = 0;
  const DWORD size = file ? ::GetFileSize(file.get(), &high) : INVALID_FILE_SIZE;
  if (size == INVALID_FILE_SIZE) return false;

  const std::string line = UpdateLogLine(Now(), text);
  if (high == 0 && size + line.size() <= kUpdateLogMaxBytes)
    return ::SetFilePointer(file.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
           WriteAll(file.get(), line);
  // Its last kUpdateLogMaxBytes, trimmed to whole lines, then the new one.
  std::string tail(kUpdateLogMaxBytes, '\0');
  DWORD read = 0;
  const DWORD from = size > kUpdateLogMaxBytes ? size - static_cast<DWORD>(kUpdateLogMaxBytes) : 0;
  if (high != 0 || ::SetFilePointer(file.get(), static_cast<LONG>(from), nullptr, FILE_BEGIN) != from ||
      !::ReadFile(file.get(), &tail[0], kUpdateLogMaxBytes, &read, nullptr))
    return false;
  tail.resize(read);
  return ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == 0 &&
         WriteAll(file.get(), AppendToBoundedLog(tail, line)) && ::SetEndOfFile(file.get());
}
