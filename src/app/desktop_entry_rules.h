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

// Every file the client writes among the desktop's and the menus' files (its
// entries and their icon) starts with this, so that no initname can give one
// the name of another program's: an entry "chromium.desktop" of ours in the
// user's applications folder would hide the system browser's, and the
// desktop would start the launcher for every web link.
constexpr char kDesktopEntryPrefix[] = "game-launcher.";

// kDesktopEntryPrefix + name + ".desktop", name being ProgramName (the
// shortcut's name). False when that cannot be one file name in one folder:
// an empty name, "." or "..", a '/' or a NUL in it, or more than
// kMaxFileNameBytes bytes in all.
bool BuildDesktopEntryFileName(const std::string& name, std::string& fileName);

// name + ".desktop": what earlier builds called the entry, looked for only to
// remove it when it starts this launcher. False as above.
bool BuildOldDesktopEntryFileName(const std::string& name, std::string& fileName);

// One argument of an Exec line, quoted as the desktop entry format asks: always in
// double quotes, with '"', '`', '$' and '\' escaped by a backslash, and '%'
// doubled (a single '%' would be a field code).
std::string QuoteDesktopExecArgument(const std::string& argument);

// The Exec value that starts exePath with no arguments. Usually the quoted
// path alone. A path with a '%' is started through env: GLib checks that the
// Exec's first word names an existing program before it takes the entry,
// and it checks the word with "%%" still doubled, so the launcher's own path
// there would make the entry refused ("env" is found on PATH; the "%%" is
// undone when the entry is started). A path holding '=' as well is left
// as it is, since env would take it for a variable.
std::string DesktopExecValue(const std::string& exePath);

// The program an Exec value starts (the value as a key-file reader returns
// it, string escapes already undone): its first argument, unquoted, with
// "%%" read as '%' - or the second when the first is "env" and the second is
// no variable (as DesktopExecValue writes it). False when there is none or a
// quote is not closed.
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
