// Links that leave the client: the skin's link buttons and pages that open
// a window of their own both hand web links to the desktop's browser.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Opens a web link with the desktop's browser (the default handler of its
// scheme). Only http and https links are handed over (IsWebLink): the
// default handler of other schemes may as readily run a program or open a
// local file. Failures are ignored, as the Windows shell's are.
void OpenLinkWithDesktop(GtkWidget* near, const std::string& url);
