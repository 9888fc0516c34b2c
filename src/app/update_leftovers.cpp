/*
 * Joins the fixed names to a directory to give start-up its deletion list, without checking that
 * the files exist.
 */
#include "app/update_leftovers.h"

const char kUpdateBackupName[] = "Launcher_back_up.exe";
const char kUpdateScriptName[] = "Launcher_update.bat";

std::vector<std::string> UpdateLeftoverPaths(const std::string& directory) {
  std::vector<std::string> paths;
  for (const char* name : {kUpdateBackupName, kUpdateScriptName}) {
    paths.push_back(directory + "\\" + name);
  }
  return paths;
}
