// Files a self-update leaves behind: the swap script in the directory the
// swap ran in (the current directory then) and the renamed old executable
// beside the executable. Start-up removes both names from both places: the
// current directory may differ from one start to the next (a shortcut's
// "start in" folder), and a leftover beside the executable would otherwise
// stay for good.
#pragma once

#include <string>
#include <vector>

#include "update/dbcs_path.h"

extern const char kUpdateBackupName[];  // "Launcher_back_up.exe"
extern const char kUpdateScriptName[];  // "Launcher_update.bat"

// Full paths of the leftovers in `directory`, in the order they are removed.
std::vector<std::string> UpdateLeftoverPaths(const std::string& directory);
// The leftovers in currentDir and in exePath's folder (once when they are the
// same folder, ignoring the case of ASCII letters); an empty text stands for
// a place that could not be named and adds nothing.
std::vector<std::string> UpdateLeftoverPaths(const std::string& currentDir, const std::string& exePath,
                                             LeadBytePredicate isLead = IsGbkLeadByte);
// The same for the Linux client: '/' separates, and names are compared byte
// for byte (Linux file names are case-sensitive and have no lead bytes).
std::vector<std::string> UpdateLeftoverPathsPosix(const std::string& currentDir, const std::string& exePath);
