#include "platform/text_win.h"

#include <windows.h>

#include <climits>

namespace {

std::wstring ToWide(UINT codePage, std::string_view in) {
  // The API takes an int length and treats zero as an error, so both cases end here.
  if (in.empty() || in.size() > INT_MAX) return std::wstring();
  const int inLen = static_cast<int>(in.size());
  // Given an explicit length, the input needs no terminator and n counts none.
  int n = MultiByteToWideChar(codePage, 0, in.data(), inLen, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  n = MultiByteToWideChar(codePage, 0, in.data(), inLen, out.data(), n);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string FromWide(UINT codePage, std::wstring_view in) {
  if (in.empty() || in.size() > INT_MAX) return std::string();
  const int inLen = static_cast<int>(in.size());
  // n is in bytes: U+20AC is one wide unit but gives 3 under CP_UTF8.
  int n = WideCharToMultiByte(codePage, 0, in.data(), inLen, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(codePage, 0, in.data(), inLen, out.data(), n, nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }
std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }

bool IsSystemLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }
