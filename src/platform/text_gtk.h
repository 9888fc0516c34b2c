// Text between the configuration's bytes and GTK. Configuration values are
// bytes in the code page the operator's files are written in (GBK, as on the
// players' Windows machines); GTK, Pango and WebKit speak UTF-8.
#pragma once

#include <string>

// GBK bytes for display: invalid sequences become U+FFFD rather than
// hiding the whole text. ASCII passes unchanged.
std::string GbkToUtf8(const std::string& gbk);

// Page text (UTF-16) to GBK, as the Windows client converts a script
// payload to its system's multibyte code page; false when a character has
// no GBK form.
bool Utf16ToGbk(const std::u16string& text, std::string& out);

// UTF-8 (a URL or a text WebKit reports) to UTF-16; invalid input gives an
// empty text.
std::u16string Utf8ToUtf16(const std::string& utf8);
