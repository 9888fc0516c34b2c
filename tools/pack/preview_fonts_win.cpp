// Chinese fonts of Windows, in the system's font folder. SimSun first: it is
// the font the launcher's title and captions are drawn in on the players'
// machines; Microsoft YaHei and SimHei where it is missing.
#include <windows.h>

#include <filesystem>

#include "preview_text.h"

std::vector<std::string> SystemFontFiles() {
  wchar_t windows[MAX_PATH] = L"";
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::filesystem::path fonts = std::filesystem::path(windows) / L"Fonts";
  std::vector<std::string> files;
  for (const wchar_t* name : {L"simsun.ttc", L"msyh.ttc", L"simhei.ttf"})
    files.push_back((fonts / name).u8string());
  return files;
}

// Every Windows since Vista ships SimSun and Microsoft YaHei; a system
// without them was stripped on purpose, and no short advice fits.
std::string MissingFontAdvice() { return std::string(); }
