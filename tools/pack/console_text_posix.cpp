/*
 * Passes arguments through unchanged and converts GBK with a fresh iconv descriptor per call.
 */
#include <iconv.h>

#include "console_text.h"

void PrepareConsole() {}

std::vector<std::string> GetUtf8Arguments(int argc, char** argv) {
  // Linux command lines are bytes; UTF-8 is what every current locale uses.
  return std::vector<std::string>(argv, argv + argc);
}

bool GbkToUtf8(const std::string& gbk, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Three output bytes per input byte is enough: ASCII stays one byte, and a two-byte character
  // needs at most three.
  std::string result(gbk.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* outPtr = &result[0];
  size_t outLeft = result.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // A lead byte without its partner at the end also fails here.
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return false;
  result.resize(result.size() - outLeft);
  out.swap(result);
  return true;
}
