// What no page may make the Linux client do, in either window: write a
// file, open the print dialog, or be replaced by something dropped on it.
//
// Downloads. A page (any frame, with or without a click) can answer with
// Content-Disposition: attachment or with a type the view cannot show; the
// engine would write that to the download folder without asking, replacing
// a file of the same name. The client has no download dialog of its own, so
// such a response is refused where it is decided, and any download the
// engine starts anyway is cancelled before it has a destination.
//
// Printing. window.print() would open the print dialog with no click, and
// again after every Cancel; the game has nothing to print.
//
// Drops. A link or a file dropped on a view whose page does not take it
// makes the engine navigate the top document there (a local file replaces
// the game). Drags that carry a link are refused before the engine sees
// them; other drags (plain text, the page's own drags of its elements)
// reach the page as before.
#pragma once

#include <webkit2/webkit2.h>

// Cancels every download started in context.
void RefuseDownloads(WebKitWebContext* context);

// Connects the response, print and drop refusals to a new view. Connect it
// before any other decide-policy handler that looks at responses: a refused
// response is decided here.
void RefusePageActions(GtkWidget* view);
