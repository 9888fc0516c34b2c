// Turning raw INI values (bytes in the system code page) into record fields,
// and the one decimal reader of the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/gbk_text.h"

// The value as stored in a fixed-width text field of `width` bytes: at most
// width - 1 bytes, so that the field always holds its terminator, never
// ending in half a double-byte character (CutText with the GBK rule). Null
// reads as empty.
std::string CutTextField(const char* text, size_t width);

// The decimal reader of every number the system reads from text (integer
// settings, the parts of a version, a script command's number): leading
// white space as C's isspace has it (" \t\n\v\f\r"), an optional sign, then
// digits up to the first other character. No digits reads as 0 (so "0xFF"
// is 0); values beyond the int32 range are clamped. Null reads as 0.
int32_t ParseDecimal(const char* text);
int32_t ParseDecimal(std::string_view text);
// The same over UTF-16 (script arguments); only ASCII counts as white space
// and digits.
int32_t ParseDecimal(std::u16string_view text);
