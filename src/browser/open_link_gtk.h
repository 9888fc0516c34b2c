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

// Hands a link of another scheme (mailto:, a chat program's) to the
// desktop's default handler of that scheme; only ClassifyLink's External
// links: never a web link (that is OpenLinkWithDesktop's), a local file or
// the engine's own pages. The caller has made sure the player clicked.
// Failures (no handler for the scheme) are ignored.
void HandLinkToDesktop(GtkWidget* near, const std::string& url);
