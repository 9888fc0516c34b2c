// Whether start-up looks for a desktop shortcut to the executable, and the
// path of the one it makes. Reading and writing link files is the shell's
// part (Win32); everything decided about them is here.
//
// Paths are bytes in the system code page. A path must fit a buffer of 260
// bytes with its terminator; a link path that would not, and a desktop folder
// that could not be found, mean no shortcut at all rather than a shortcut
// somewhere unexpected.
#pragma once

#include <string>

// Step 1: false when the desktop folder or the executable path is unknown
// (empty), or when the current directory is the desktop folder (exact byte
// comparison, so a difference in letter case counts as different). When
// true, the caller searches the desktop for a link to exePath and makes one
// only when none is found.
bool ShouldSeekDesktopShortcut(const std::string& exePath, const std::string& desktopDir,
                               const std::string& currentDir);

// desktopDir + "\" + ProgramName(initname, exePath) + ".lnk" (so
// "my.game.exe" gives "my.game.lnk"); false when that would not fit in 260
// bytes with the terminator.
bool BuildShortcutLinkPath(const std::string& desktopDir, const std::string& exePath,
                           const std::string& initname, std::string& linkPath);
