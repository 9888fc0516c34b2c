/*
 * Decides from strings alone; nothing here touches the disk.
 */
#include "app/shortcut_rules.h"

#include <utility>

#include "config/launcher_config.h"
#include "update/update_rules.h"

bool ShouldSeekDesktopShortcut(const std::string& exePath, const std::string& desktopDir,
                               const std::string& currentDir) {
  return !exePath.empty() && !desktopDir.empty() && currentDir != desktopDir;
}

bool BuildShortcutLinkPath(const std::string& desktopDir, const std::string& exePath,
                           const std::string& initname, std::string& linkPath) {
  std::string path = desktopDir + "\\" + ProgramName(initname, exePath) + ".lnk";
  // The + 1 counts the terminator: a 259-byte path still fits, a 260-byte one does not, and
  // linkPath then keeps its old value.
  if (path.size() + 1 > kMaxPathBytes) {
    return false;
  }
  linkPath = std::move(path);
  return true;
}
