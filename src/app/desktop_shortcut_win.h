// The desktop shortcut to the running executable: looking for one among the
// desktop's link files and writing one, through the shell's link object
// (IShellLinkA with IPersistFile). When a shortcut is needed and what it is
// called is decided in shortcut_rules.h. Nothing here ever reports a failure
// to the user: a desktop that cannot be read or written means no shortcut.
//
// Paths are bytes in the system code page; they become UTF-16 only where
// IPersistFile asks for it.
#pragma once

#include <string>

struct GlobalSettings;

// True when some ".lnk" file directly in desktopDir has exePath as its target
// (exact, case-sensitive byte comparison). Empty arguments give false. At
// most 1001 link files are examined, in the order the file system lists them.
// Initialises COM on the calling thread for the duration of the search.
bool DesktopHasShortcutTo(const std::string& exePath, const std::string& desktopDir);

// The target path of the link file at linkPath. COM must be initialised on
// the calling thread. False when the file cannot be loaded as a link.
bool ReadShortcutTarget(const std::string& linkPath, std::string& target);

// Writes a link to targetPath at linkPath, replacing a file of that name. The
// link carries only its target, and an icon location when one is given (with
// none, the shell shows the target's own icon). Failures are silent.
void CreateDesktopShortcut(const std::string& targetPath, const std::string& linkPath,
                           const char* iconLocation = nullptr);

// The start-up step: unless the process was started from the desktop folder,
// or the desktop already holds a link to this executable, writes
// "<initname or executable name>.lnk" on the desktop. Without a desktop folder,
// or when the link's path would be too long, nothing is written.
void CreateDesktopShortcutIfMissing(const GlobalSettings& settings);
