#include "platform/executable_win.h"

#include <windows.h>

#include "config/gbk_text.h"
#include "platform/text_win.h"

// A full buffer means the path was cut: such a path is no path at all.
std::string ExecutablePath() {
  char path[MAX_PATH] = "";
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(path, length);
}

std::wstring ExecutablePathWide() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return std::wstring(path, length);
}

// A '\' inside a double-byte character of the code page separates nothing.
std::string ExecutableFileName() {
  const std::string path = ExecutablePath();
  const size_t slash = FindLastSingleByte(path, '\\', &IsSystemLeadByte);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
