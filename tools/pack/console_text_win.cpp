/*
 * Holds the Windows half of the text conversions: UTF-16 is the middle step between GBK and UTF-8,
 * as the Win32 functions convert only to or from it. Each conversion calls the API twice, once for
 * the size and once to fill the buffer. PrepareConsole and the exit handler share the saved code
 * page, so it is stored before the console is switched.
 */
#include "console_text.h"

// clang-format off
#include <windows.h>

#include <shellapi.h>  // needs the types of <windows.h>
// clang-format on

#include <cstdlib>

namespace {

constexpr UINT kGbkCodePage = 936;

UINT g_savedOutputCodePage = 0;

void RestoreConsole() { SetConsoleOutputCP(g_savedOutputCodePage); }

std::string WideToUtf8(const wchar_t* text, int length) {
  // The length is passed explicitly, so no terminating NUL is counted or written into the result.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], bytes, nullptr, nullptr);
  return out;
}

}  // namespace

// The console's code page outlives the process (it belongs to the console
// window), so the operator's own setting is put back on exit.
void PrepareConsole() {
  g_savedOutputCodePage = GetConsoleOutputCP();
  // 0 means the code page could not be read, so there would be nothing to restore.
  if (g_savedOutputCodePage == 0 || g_savedOutputCodePage == CP_UTF8) return;
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit(&RestoreConsole);
}

std::vector<std::string> GetUtf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // The ANSI arguments are the fallback when the wide command line cannot be split.
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(WideToUtf8(wide[i], lstrlenW(wide[i])));
  LocalFree(wide);
  return args;
}

bool GbkToUtf8(const std::string& gbk, std::string& out) {
  // The API reports a zero length as an error, so without this an empty value would count as
  // invalid GBK.
  if (gbk.empty()) {
    out.clear();
    return true;
  }
  const int length = static_cast<int>(gbk.size());
  const int chars = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, nullptr, 0);
  if (chars <= 0) return false;
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, &wide[0], chars);
  out = WideToUtf8(wide.data(), chars);
  return true;
}

bool Utf8ToGbk(const std::string& utf8, std::string& out) {
  if (utf8.empty()) {
    out.clear();
    return true;
  }
  const int length = static_cast<int>(utf8.size());
  const int chars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (chars <= 0) return false;
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, &wide[0], chars);
  // No best fit: a character without a GBK form must fail, not turn into a
  // look-alike or '?'.
  BOOL usedDefault = FALSE;
  // The flag must be tested as well as the size: a replaced character still yields a positive byte
  // count.
  const int bytes = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), chars, nullptr, 0,
                                        nullptr, &usedDefault);
  if (bytes <= 0 || usedDefault) return false;
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), chars, &result[0], bytes, nullptr,
                      &usedDefault);
  if (usedDefault) return false;
  out.swap(result);
  return true;
}
