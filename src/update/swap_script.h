// The command script that replaces the running executable with a downloaded
// one. The process writes it, starts it hidden and ends; the script waits
// about a second, renames the old executable to the backup name, gives the
// download the executable's name and starts it:
//
//   @ping 127.0.0.1 -n 2 -w 1000 > nul
//   rename "X'" "Launcher_back_up.exe"
//   rename  "E'" "N'"
//   "X'"
//
// X is the executable's path, E the download's, N the file name of X; a
// primed name is the path escaped for the script (EscapeScriptPath). Line 3
// has two spaces after "rename" and line 1 a trailing space; both are part of
// the format that other tools compare against.
//
// The text is built here as the exact bytes of the file, with CR LF line
// ends: the Win32 caller writes it in binary mode, unchanged.
#pragma once

#include <string>

#include "update/dbcs_path.h"

// A path as it must appear inside the script's double quotes: every '\'
// doubled and every '%' doubled (in a script the command interpreter expands
// %...% even inside quotes, and "%%" stands for one '%'). Double-byte
// characters are copied whole, so a trail byte of 0x5C is neither doubled
// nor split from its lead byte.
std::string EscapeScriptPath(const std::string& path, LeadBytePredicate isLead = IsGbkLeadByte);

// The script for replacing exePath by downloadPath.
std::string BuildSwapScript(const std::string& exePath, const std::string& downloadPath,
                            LeadBytePredicate isLead = IsGbkLeadByte);

// currentDir + "\" + the script's name; the script goes to the current
// directory, where the next start looks for it to remove it.
std::string SwapScriptPath(const std::string& currentDir);

// Where the download must be before the script runs. The script renames the
// download to the executable's file name inside the download's own folder
// and then starts the executable's path: with the download in another folder
// (the working directory is not the executable's), the player would be left
// with no launcher at all. Empty when the download already lies in the
// executable's folder (folder names compared without regard to the case of
// ASCII letters; double-byte characters byte for byte); otherwise the
// executable's folder + "\" + the download's file name.
std::string DownloadPlaceForSwap(const std::string& exePath, const std::string& downloadPath,
                                 LeadBytePredicate isLead = IsGbkLeadByte);
