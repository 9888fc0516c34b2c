// Turning raw INI values (bytes in the system code page) into record fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The value as stored in a fixed-width text field of `width` bytes: at most
// width - 1 bytes, so that the field always holds its terminator. The text is
// GBK; when the cut would fall between the two bytes of a double-byte
// character, that character's lead byte is dropped too, so a field never ends
// in half a character. Characters are found by walking from the start, since
// a trail byte may itself look like a lead byte. Null reads as empty.
std::string CutTextField(const char* text, size_t width);

// The decimal reader used for every integer setting: optional leading blanks,
// an optional sign, then digits up to the first other character. No digits
// reads as 0 (so "0xFF" is 0); values beyond the int32 range are clamped.
// Null reads as 0.
int32_t ParseDecimal(const char* text);
