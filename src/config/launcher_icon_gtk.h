// The Linux client's icon: the operator's icon.png from the archive
// (config/launcher_icon.h) for its windows, its tray icon and its desktop
// entries. Without one, or with one that does not decode, every caller keeps
// the icon it had before: the game window and the tray the logo, the
// desktop entries the client's own icon. Nothing here reports a failure: the
// icon never stops start-up.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

#include "platform/unique_gtk.h"

class LauncherConfig;

// The PNG bytes of config/icon.png; false when the archive has none or its
// header claims a size over the picture limit.
bool ReadLauncherIconPng(const LauncherConfig& config, std::vector<uint8_t>& png);

// The operator's icon decoded, or fallback when there is none.
unique_gobject<GdkPixbuf> LauncherIconOr(const LauncherConfig& config, unique_gobject<GdkPixbuf> fallback);

// Makes the operator's icon every window's icon (GTK's default icon): the
// login window, message boxes and dialogs. Windows that set their own icon
// (the game window) ask LauncherIconOr.
void UseLauncherIconForWindows(const LauncherConfig& config);
