/*
 * Translates between packed colours and cairo's 0 to 1 channels, and from GDK key values to
 * virtual-key numbers.
 */
#include "config/windows_values_gtk.h"

#include "config/virtual_keys.h"

void SetSourceColorRef(cairo_t* cr, int32_t colorRef) {
  const auto c = static_cast<uint32_t>(colorRef);
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

uint32_t VirtualKeyOfKeyval(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return kVkReturn;
    case GDK_KEY_Escape:
      return kVkEscape;
    default:
      // Both ranges are contiguous, so F5 gives 0x70 + 4 = 0x74.
      if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return kVkF1 + (keyval - GDK_KEY_F1);
      return 0;
  }
}
