// Stands in for the program the shell opens web links with: appends the
// link it was given (its first argument, UTF-8) and a line end to the file
// named by URL_RECORDER_LOG. Tests register it as the open command of the
// http and https protocols, so that a link a program asks the shell to open
// can be seen without a browser.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"URL_RECORDER_LOG", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  const std::wstring link = argc > 1 ? argv[1] : L"";
  LocalFree(argv);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, link.c_str(), static_cast<int>(link.size()), nullptr, 0,
                                        nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, link.c_str(), static_cast<int>(link.size()), &text[0], bytes, nullptr,
                      nullptr);
  text += '\n';
  FILE* file = _wfopen(path, L"ab");
  if (!file) return 1;
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written ? 0 : 1;
}
