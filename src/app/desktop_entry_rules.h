// The Linux client's desktop entry (the freedesktop.org ".desktop" file that
// stands where the Windows client puts its shortcut): its file name, its
// text, reading the program an existing entry starts, and the client's icon
// taken from the Windows icon file. The file access is the Linux view's
// (desktop_entry_gtk.cpp); everything decided about the files is here.
//
// Texts are UTF-8, as Linux file names and desktop entries are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Longest file name a Linux file system takes (NAME_MAX).
constexpr size_t kMaxFileNameBytes = 255;

// name + ".desktop", name being ProgramName (the shortcut's name). False when
// that cannot be one file name in one folder: an empty name, "." or "..", a
// '/' or a NUL in it, or more than kMaxFileNameBytes bytes in all.
bool BuildDesktopEntryFileName(const std::string& name, std::string& fileName);

// One argument of an Exec line, quoted as the desktop entry format asks: always in
// double quotes, with '"', '`', '$' and '\' escaped by a backslash, and '%'
// doubled (a single '%' would be a field code).
std::string QuoteDesktopExecArgument(const std::string& argument);

// The program an Exec value starts (the value as a key-file reader returns
// it, string escapes already undone): its first argument, unquoted, with
// "%%" read as '%'. False when there is none or a quote is not closed.
bool DesktopExecProgram(const std::string& exec, std::string& program);

struct DesktopEntryFields {
  std::string name;      // shown under the icon and in menus
  std::string exePath;   // what it starts, with no arguments
  std::string workDir;   // its working directory
  std::string iconPath;  // an absolute path to a PNG
};
// The whole file: the [Desktop Entry] group of an application that is no
// terminal program, in the category Game. Values are written with the
// key-file string escapes (\\, \n, \t, \r; a leading blank as \s).
std::string DesktopEntryText(const DesktopEntryFields& fields);

// The largest PNG picture in an ICO file (Windows icons since Vista keep
// their large sizes as PNG): its place in data. False when the file is no
// icon directory or holds no PNG entry that lies within it.
bool LargestPngInIco(const uint8_t* data, size_t size, size_t& offset, size_t& length);
