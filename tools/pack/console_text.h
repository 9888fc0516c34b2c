#pragma once
// The tool writes UTF-8 on both platforms. Configuration values are GBK bytes
// (the code page of the machines the launcher runs on, whatever the
// operator's own machine uses), so they are converted before display.
// console_text_posix.cpp uses iconv, console_text_win.cpp the Win32 code page
// functions; nothing else in the tool includes a system header for text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Switches the console to UTF-8 output where that is a setting (Windows);
// a no-op elsewhere.
void PrepareConsole();

// The program's arguments as UTF-8. On Windows argv is in the ANSI code page
// and loses characters outside it, so the wide command line is used instead.
std::vector<std::string> GetUtf8Arguments(int argc, char** argv);

// GBK bytes to UTF-8; false (out untouched) when the bytes are not valid GBK.
bool GbkToUtf8(const std::string& gbk, std::string& out);

// UTF-8 to GBK; false (out untouched) when the text is not valid UTF-8 or
// holds a character that has no GBK form.
bool Utf8ToGbk(const std::string& utf8, std::string& out);

// One character of GBK text (a byte below 0x80, or a lead byte and the
// next) as its Unicode code point; U+FFFD when the bytes are no character.
uint32_t GbkCharacterCodePoint(std::string_view character);

// For showing a configuration value: its UTF-8 form, or, when it is not
// valid GBK, the bytes with every non-ASCII byte written as \xNN. Control
// bytes are escaped either way (see TerminalSafe).
std::string DisplayGbk(const std::string& gbk);

// Text that came from outside (archive entry names, file names, values) made
// safe to print: valid UTF-8 stays as it is, but control characters (C0, DEL
// and the C1 range, which terminals take as escape sequences) and bytes that
// are not UTF-8 are written as \xNN, one per byte. A hostile name can then
// neither move the cursor nor fake a line of the tool's own output.
std::string TerminalSafe(std::string_view text);
