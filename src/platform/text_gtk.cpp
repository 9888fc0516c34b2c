/*
 * Converts between GBK, UTF-8 and UTF-16 through GLib, which hands back each result in a block to
 * be released with g_free. Display text from GBK is repaired where it can be, while the other two
 * conversions refuse bad input as a whole.
 */
#include "platform/text_gtk.h"

#include <glib.h>

namespace {

// Owns one g_malloc'd block.
struct GFreeText {
  explicit GFreeText(char* p) : text(p) {}
  // g_free accepts null, so a failed conversion needs no special case.
  ~GFreeText() { g_free(text); }
  GFreeText(const GFreeText&) = delete;
  GFreeText& operator=(const GFreeText&) = delete;
  char* text;
};

}  // namespace

std::string GbkToUtf8(const std::string& gbk) {
  if (gbk.empty()) return std::string();
  gsize written = 0;
  GFreeText converted(g_convert_with_fallback(gbk.data(), static_cast<gssize>(gbk.size()), "UTF-8", "GBK",
                                              "\xEF\xBF\xBD", nullptr, &written, nullptr));
  if (converted.text) return std::string(converted.text, written);
  // A byte sequence no fallback can stand for (a lead byte at the very end):
  // show what is valid UTF-8 of it.
  GFreeText valid(g_utf8_make_valid(gbk.data(), static_cast<gssize>(gbk.size())));
  return valid.text ? std::string(valid.text) : std::string();
}

bool Utf16ToGbk(const std::u16string& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  glong utf8Length = 0;
  // An unpaired surrogate, such as 0xD800 alone, makes this null and the whole text is refused.
  GFreeText utf8(g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                 static_cast<glong>(text.size()), nullptr, &utf8Length, nullptr));
  if (!utf8.text) return false;
  gsize written = 0;
  // No fallback here: one character without a GBK form fails the call, and out stays empty.
  GFreeText gbk(g_convert(utf8.text, utf8Length, "GBK", "UTF-8", nullptr, &written, nullptr));
  if (!gbk.text) return false;
  out.assign(gbk.text, written);
  return true;
}

std::u16string Utf8ToUtf16(const std::string& utf8) {
  glong length = 0;
  gunichar2* wide = g_utf8_to_utf16(utf8.data(), static_cast<glong>(utf8.size()), nullptr, &length, nullptr);
  if (!wide) return std::u16string();
  // The length counts 16-bit units, so a character above U+FFFF adds two.
  std::u16string out(reinterpret_cast<const char16_t*>(wide), static_cast<size_t>(length));
  g_free(wide);
  return out;
}
