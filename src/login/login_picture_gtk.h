// The login window's pictures for the Linux client, decoded by cairo's own
// PNG reader straight into the surfaces the window paints (premultiplied
// ARGB32). The first window then needs nothing of gdk-pixbuf's loaders:
// finding them (their cache) and loading the PNG loader's module took about
// a quarter of the time to the window's first frame, and only the game
// window needs them. What is refused is what LoadArchivePixbuf refuses
// (config/archive_image_gtk.h), with the same message.
#pragma once

#include "config/archive_image_gtk.h"
#include "platform/unique_gtk.h"

class LauncherConfig;

// On Ok, *out holds a new ARGB32 surface of the entry's picture (a picture
// without alpha is opaque); otherwise it is empty.
ArchiveImageResult LoadLoginPicture(const LauncherConfig& config, const char* name, unique_surface* out);
