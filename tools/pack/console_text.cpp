#include "console_text.h"

std::string DisplayGbk(const std::string& gbk) {
  std::string utf8;
  if (GbkToUtf8(gbk, utf8)) return utf8;
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : gbk) {
    if (c < 0x80) {
      shown.push_back(static_cast<char>(c));
    } else {
      shown += "\\x";
      shown.push_back(kHex[c >> 4]);
      shown.push_back(kHex[c & 15]);
    }
  }
  return shown;
}
