/*
 * Paths are put together as text only; the disk is not touched. The current directory's pair comes
 * first, then the pair of the executable's folder when that is another folder.
 */
#include "update/update_leftovers.h"

const char kUpdateBackupName[] = "Launcher_back_up.exe";
const char kUpdateScriptName[] = "Launcher_update.bat";

std::vector<std::string> UpdateLeftoverPaths(const std::string& directory) {
  std::vector<std::string> paths;
  for (const char* name : {kUpdateBackupName, kUpdateScriptName}) {
    paths.push_back(directory + "\\" + name);
  }
  return paths;
}

std::vector<std::string> UpdateLeftoverPaths(const std::string& currentDir, const std::string& exePath,
                                             LeadBytePredicate isLead) {
  std::vector<std::string> paths;
  if (!currentDir.empty()) paths = UpdateLeftoverPaths(currentDir);
  const std::string exeFolder = PathFolder(exePath, isLead);
  if (!exeFolder.empty() && !SameFolderName(exeFolder, currentDir, isLead)) {
    for (std::string& path : UpdateLeftoverPaths(exeFolder)) paths.push_back(std::move(path));
  }
  return paths;
}

std::vector<std::string> UpdateLeftoverPathsPosix(const std::string& currentDir, const std::string& exePath) {
  std::vector<std::string> paths;
  // A folder that already ends in '/', such as the root, gets no second one: "/" gives
  // "/Launcher_update.bat".
  const auto addFolder = [&paths](const std::string& folder) {
    for (const char* name : {kUpdateBackupName, kUpdateScriptName})
      paths.push_back((folder.empty() || folder.back() != '/' ? folder + "/" : folder) + name);
  };
  if (!currentDir.empty()) addFolder(currentDir);
  const size_t slash = exePath.find_last_of('/');
  // For "/game" the slash is at 0, and a length of 0 would lose the folder, so one character is
  // kept: "/". A path without a slash names no folder and adds nothing.
  const std::string exeFolder =
      slash == std::string::npos ? std::string() : exePath.substr(0, slash ? slash : 1);
  if (!exeFolder.empty() && exeFolder != currentDir) addFolder(exeFolder);
  return paths;
}
