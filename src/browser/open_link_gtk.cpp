/*
 * Passes an address to the desktop only after the entry point's own check, dropping others
 * silently.
 */
#include "browser/open_link_gtk.h"

#include "browser/link_kind.h"
#include "browser/web_origin.h"

namespace {

void ShowWithDesktop(GtkWidget* near, const std::string& url) {
  GtkWidget* top = near ? gtk_widget_get_toplevel(near) : nullptr;
  GError* error = nullptr;
  // A widget outside any window yields merely its topmost ancestor, so the cast needs this check;
  // otherwise the parent is null.
  gtk_show_uri_on_window(top && gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr, url.c_str(),
                         GDK_CURRENT_TIME, &error);
  if (error) g_error_free(error);
}

}  // namespace

void OpenLinkWithDesktop(GtkWidget* near, const std::string& url) {
  if (IsWebLink(url)) ShowWithDesktop(near, url);
}

void HandLinkToDesktop(GtkWidget* near, const std::string& url) {
  if (ClassifyLink(url) == LinkKind::External) ShowWithDesktop(near, url);
}
