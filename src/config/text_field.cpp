#include "config/text_field.h"

#include <cstring>

namespace {

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

std::string CutTextField(const char* text, size_t width) {
  if (text == nullptr || width == 0) {
    return std::string();
  }
  const size_t length = std::strlen(text);
  const size_t limit = width - 1;
  if (length <= limit) {
    return std::string(text, length);
  }

  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t kept = 0;
  while (kept < limit) {
    const bool pair = IsGbkLead(bytes[kept]) && kept + 1 < length && IsGbkTrail(bytes[kept + 1]);
    const size_t step = pair ? 2 : 1;
    if (kept + step > limit) {
      break;
    }
    kept += step;
  }
  return std::string(text, kept);
}

int32_t ParseDecimal(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  const char* p = text;
  while (*p == ' ' || *p == '\t') {
    ++p;
  }
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // Accumulate in 64 bits and stop growing once past the int32 range, so
  // arbitrarily long digit runs cannot overflow.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value < kLimit) {
      value = value * 10 + (*p - '0');
    }
  }
  if (negative) {
    value = -value;
  }
  if (value > INT32_MAX) {
    return INT32_MAX;
  }
  if (value < INT32_MIN) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(value);
}
