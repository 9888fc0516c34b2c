// Files a self-update leaves in the current directory: the renamed old
// executable and the swap script. Start-up removes them.
#pragma once

#include <string>
#include <vector>

extern const char kUpdateBackupName[];  // "Launcher_back_up.exe"
extern const char kUpdateScriptName[];  // "Launcher_update.bat"

// Full paths of the leftovers in `directory`, in the order they are removed.
std::vector<std::string> UpdateLeftoverPaths(const std::string& directory);
