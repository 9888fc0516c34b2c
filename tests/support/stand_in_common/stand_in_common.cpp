/*
 * Wraps the Win32 calls for environment variables, UTF-8 conversion and file reading, and splits a
 * scenario line into tokens. The string helpers report failure as an empty string, while
 * ReadFileBytes and Tokenize return false. No state is kept between calls.
 */
#include "stand_in_common.h"

#include <cwctype>

namespace stand_in_common {

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::wstring();
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
  // The first call counts the terminator, the second does not: for "abc" n is 4 and got is 3. If
  // the value grew between the calls, got is not below n and the result is empty.
  value.resize(got < n ? got : 0);
  return value;
}

std::wstring FromUtf8(const std::string& text) {
  // The conversion call treats a zero length as an error, so empty input is answered first.
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The length is passed explicitly, so n has no terminator in it and embedded nulls survive. The
  // last two arguments must be null for CP_UTF8.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

bool ReadFileBytes(const std::wstring& path, std::string* out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  out->clear();
  char buffer[4096];
  DWORD got = 0;
  bool ok = true;
  // A successful read of 0 bytes is the end of the file; a failed read also ends the loop but
  // leaves ok false, with the bytes read so far still in out.
  while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != FALSE) && got > 0) {
    out->append(buffer, got);
  }
  CloseHandle(file);
  return ok;
}

bool Tokenize(const std::wstring& line, std::vector<Token>* tokens, std::wstring* error) {
  size_t i = 0;
  while (i < line.size()) {
    if (iswspace(line[i])) {
      ++i;
      continue;
    }
    Token token;
    if (line[i] == L'"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        wchar_t c = line[i++];
        if (c == L'"') {
          closed = true;
          break;
        }
        // A backslash makes the next character literal, whichever it is: \" gives a quote that
        // does not close the string, and \n gives a plain n.
        if (c == L'\\' && i < line.size()) c = line[i++];
        token.text.push_back(c);
      }
      if (!closed) {
        *error = L"unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && !iswspace(line[i])) token.text.push_back(line[i++]);
    }
    tokens->push_back(std::move(token));
  }
  return true;
}

}  // namespace stand_in_common
