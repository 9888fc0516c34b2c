#pragma once
// `check`: what the launcher will make of a skin folder before it is packed.
//
// cg.txt is loaded with the launcher's own LauncherConfig, so "does it load,
// how many links, which picture numbers" are answered by the same code that
// runs at the player's machine. A separate line scan (cg_scan.h) supplies the
// line numbers and the things the loader silently absorbs: a byte-order mark
// that hides a header, hexadecimal numbers that read as 0, values cut to
// their field width, keys that land nowhere.

#include <string>

#include "diagnostics.h"

// Name of the configuration inside a skin folder and inside the archive.
constexpr const char* kSkinConfigFile = "cg.txt";

// Fills report. False when the check could not run at all (dir missing or
// unreadable; why says which); then report holds nothing useful.
bool CheckSkinFolder(const std::string& dir, CheckReport& report, std::string& why);
