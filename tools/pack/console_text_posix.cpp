#include <iconv.h>

#include "console_text.h"

void PrepareConsole() {}

std::vector<std::string> GetUtf8Arguments(int argc, char** argv) {
  // Linux command lines are bytes; UTF-8 is what every current locale uses.
  return std::vector<std::string>(argv, argv + argc);
}

namespace {

// One whole conversion; iconv without //TRANSLIT or //IGNORE fails on the
// first byte or character it cannot carry over.
bool Convert(const char* to, const char* from, const std::string& text, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = &result[0];
  size_t outLeft = result.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return false;
  result.resize(result.size() - outLeft);
  out.swap(result);
  return true;
}

}  // namespace

bool GbkToUtf8(const std::string& gbk, std::string& out) { return Convert("UTF-8", "GBK", gbk, out); }

bool Utf8ToGbk(const std::string& utf8, std::string& out) { return Convert("GBK", "UTF-8", utf8, out); }
