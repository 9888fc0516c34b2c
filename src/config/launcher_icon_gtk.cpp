#include "config/launcher_icon_gtk.h"

#include <gtk/gtk.h>

#include "config/archive_image_gtk.h"
#include "config/launcher_config.h"
#include "config/launcher_icon.h"
#include "config/picture_limit.h"

bool ReadLauncherIconPng(const LauncherConfig& config, std::vector<uint8_t>& png) {
  // ReadArchiveEntry reports nothing; LoadArchivePixbuf would report a
  // missing picture, which for this optional one is no failure.
  return config.ReadArchiveEntry(kLauncherIconEntry, png) && !PngOverPictureLimit(png.data(), png.size());
}

unique_gobject<GdkPixbuf> LauncherIconOr(const LauncherConfig& config, unique_gobject<GdkPixbuf> fallback) {
  std::vector<uint8_t> png;
  unique_gobject<GdkPixbuf> icon;
  if (ReadLauncherIconPng(config, png) &&
      LoadArchivePixbuf(config, kLauncherIconEntry, &icon) == ArchiveImageResult::Ok)
    return icon;
  return fallback;
}

void UseLauncherIconForWindows(const LauncherConfig& config) {
  const unique_gobject<GdkPixbuf> icon = LauncherIconOr(config, nullptr);
  // GTK keeps its own reference.
  if (icon) gtk_window_set_default_icon(icon.get());
}
