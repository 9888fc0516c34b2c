/*
 * Cuts raw text to a field's width and reads decimal numbers. The ParseDecimal overloads all end
 * in one template, so bytes and UTF-16 follow the same rules.
 */
#include "config/text_field.h"

namespace {

template <typename Char>
bool IsCSpace(Char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <typename Char>
int32_t ParseDecimalUnits(std::basic_string_view<Char> text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate in 64 bits and stop growing once past the int32 range, so
  // arbitrarily long digit runs cannot overflow.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Later digits are still consumed but ignored: "99999999999" stops growing at 9999999999 and
    // is clamped to INT32_MAX.
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  // The sign comes before the clamp, so "-2147483648" is exact while "2147483648" becomes
  // 2147483647.
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

std::string CutTextField(const char* text, size_t width) {
  // Width 0 must not reach width - 1, which would wrap.
  if (text == nullptr || width == 0) return std::string();
  return CutText(text, width - 1);
}

int32_t ParseDecimal(const char* text) { return text == nullptr ? 0 : ParseDecimal(std::string_view(text)); }

int32_t ParseDecimal(std::string_view text) { return ParseDecimalUnits(text); }

int32_t ParseDecimal(std::u16string_view text) { return ParseDecimalUnits(text); }
