/*
 * Turns bytes of uncertain origin into text fit for a terminal. TerminalSafe walks its input one
 * UTF-8 sequence at a time, copying the printable ones and spelling out the rest. The GBK
 * functions first convert through GbkToUtf8, which has one implementation per platform, and then
 * rely on the same decoder. No state is kept between calls.
 */
#include "console_text.h"

#include <cstdint>

namespace {

// Always writes two digits: byte 0x1B splits into 1 and 11 and comes out as \x1B.
void AppendEscaped(unsigned char byte, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

bool IsControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

// Length of the well-formed UTF-8 sequence at text[at] (overlong forms,
// surrogates and values past U+10FFFF are not), with its code point; 0 when
// the byte there starts none.
size_t Utf8SequenceAt(std::string_view text, size_t at, uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  // The smallest code point that needs this many bytes. C0 AF decodes to 0x2F, which is below
  // 0x80, so it is refused as overlong.
  uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a sequence that is cut
  // short.
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || surrogate || codePoint > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    const size_t length = Utf8SequenceAt(text, at, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      // After a malformed byte, decoding resumes at the very next one. A well-formed control is
      // escaped whole: U+009B, stored as C2 9B, becomes \xC2\x9B.
      const size_t bad = length == 0 ? 1 : length;
      for (size_t k = 0; k < bad; ++k) AppendEscaped(static_cast<unsigned char>(text[at + k]), shown);
      at += bad;
    } else {
      shown.append(text.substr(at, length));
      at += length;
    }
  }
  return shown;
}

uint32_t GbkCharacterCodePoint(std::string_view character) {
  constexpr uint32_t kReplacement = 0xFFFD;
  if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
    return static_cast<unsigned char>(character[0]);
  std::string utf8;
  uint32_t codePoint = 0;
  // The one sequence has to span the whole result, so input that converts to two characters yields
  // the replacement too. The test for empty must precede the decoder, which reads the first byte
  // unasked.
  if (character.empty() || !GbkToUtf8(std::string(character), utf8) || utf8.empty() ||
      Utf8SequenceAt(utf8, 0, codePoint) != utf8.size())
    return kReplacement;
  return codePoint;
}

std::string DisplayGbk(const std::string& gbk) {
  std::string utf8;
  if (GbkToUtf8(gbk, utf8)) return TerminalSafe(utf8);
  std::string shown;
  for (unsigned char c : gbk) {
    // Below 0x80 a byte is its own code point, so IsControl can be asked directly.
    if (c >= 0x80 || IsControl(c)) {
      AppendEscaped(c, shown);
    } else {
      shown.push_back(static_cast<char>(c));
    }
  }
  return shown;
}
