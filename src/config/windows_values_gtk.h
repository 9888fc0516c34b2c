// The configuration and the portable rules speak in Windows' values (colours
// as 0x00BBGGRR, keys as virtual-key numbers); these turn GTK's into them.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

// Sets a COLORREF (0x00BBGGRR) as the opaque source colour.
void SetSourceColorRef(cairo_t* cr, int32_t colorRef);

// The virtual-key number of the keys the rules tell apart (Enter, Esc, F1 to
// F12); 0 for every other key.
uint32_t VirtualKeyOfKeyval(guint keyval);
