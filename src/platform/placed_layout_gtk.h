// A GTK container that puts each child exactly at the rectangle it is given,
// whatever size the child would like, and asks for exactly the size it is
// given itself: the child windows of a Win32 dialog, in GTK.
//
// GtkFixed and its relatives allocate a child its natural size, and a web
// view's natural size is its page's; the skin windows need their children
// where and as large as the skin says.
#pragma once

#include <gtk/gtk.h>

GtkWidget* PlacedLayoutNew(int width, int height);
void PlacedLayoutSetSize(GtkWidget* layout, int width, int height);
// Adds child (taking the floating reference) at the rectangle.
void PlacedLayoutPut(GtkWidget* layout, GtkWidget* child, int x, int y, int width, int height);
// Moves and sizes a child already added; nothing for another widget.
void PlacedLayoutMove(GtkWidget* layout, GtkWidget* child, int x, int y, int width, int height);
// The rectangle of a child; false for a widget that is not one.
bool PlacedLayoutGetRect(GtkWidget* layout, GtkWidget* child, GdkRectangle* rect);
