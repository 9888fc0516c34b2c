// The page's alert, confirm and prompt dialogs in the Linux client's views.
//
// The engine's own dialogs are captioned "JavaScript - " and the page's whole
// address, and a game's address often carries the player's session in its
// query. Ours carry the caption of the window the view is in (the configured
// title), and the page's message; confirm and prompt answer as the engine's
// would (OK confirms, Cancel or closing the dialog does not; prompt gives the
// text typed or, on Cancel, none).
#pragma once

#include <gtk/gtk.h>

// Shows every script dialog of view as ours.
void CaptionScriptDialogs(GtkWidget* view);
