// The operator's icon: one square PNG in the skin, from which launcher-pack
// makes the Windows executable's icon resource and which the Linux client
// reads from its archive for its windows, its tray icon and its desktop
// entries. Without it both clients keep the icon they were built with.
#pragma once

#include <cstdint>

constexpr char kLauncherIconFile[] = "icon.png";          // in the skin folder
constexpr char kLauncherIconEntry[] = "config/icon.png";  // in the archive
// Windows draws the icon at up to 256 x 256 (Explorer's large views); a
// smaller picture would be blown up there.
constexpr uint32_t kLauncherIconMinSide = 256;
