#include "app/shortcut_rules.h"

#include <utility>

#include "update/dbcs_path.h"
#include "update/update_rules.h"

bool ShouldSeekDesktopShortcut(const std::string& exePath, const std::string& desktopDir,
                               const std::string& currentDir) {
  return !exePath.empty() && !desktopDir.empty() && currentDir != desktopDir;
}

std::string ShortcutName(const std::string& exePath, const std::string& initname) {
  if (!initname.empty()) {
    return initname;
  }
  // The separator search honours double-byte characters (a trail byte may be
  // 0x5C); '.' is never a trail byte, so a plain search finds the extension.
  const std::string fileName = PathFileName(exePath);
  return fileName.substr(0, fileName.rfind('.'));
}

bool BuildShortcutLinkPath(const std::string& desktopDir, const std::string& exePath,
                           const std::string& initname, std::string& linkPath) {
  std::string path = desktopDir + "\\" + ShortcutName(exePath, initname) + ".lnk";
  if (path.size() + 1 > kMaxPathBytes) {
    return false;
  }
  linkPath = std::move(path);
  return true;
}
