#include "game/tray_icon_webkit.h"

#include <gdk/gdkx.h>

#include <string>

// GtkStatusIcon is deprecated in GTK 3 for the sake of desktops without an
// XEmbed tray; on X11 it is still the icon every tray host embeds, and GTK 3
// keeps it. The deprecation is silenced here only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void TrayIconGtk::Show(GdkPixbuf* icon, const std::string& tooltip, std::function<void(Click)> onClick) {
  m_onClick = std::move(onClick);
  if (!m_icon) {
    m_icon.reset(icon ? gtk_status_icon_new_from_pixbuf(icon)
                      : gtk_status_icon_new_from_icon_name("applications-games"));
    g_signal_connect(m_icon.get(), "activate", G_CALLBACK(&TrayIconGtk::OnActivate), this);
    g_signal_connect(m_icon.get(), "popup-menu", G_CALLBACK(&TrayIconGtk::OnPopupMenu), this);
  }
  gtk_status_icon_set_tooltip_text(m_icon.get(), tooltip.c_str());
  gtk_status_icon_set_visible(m_icon.get(), TRUE);
}

void TrayIconGtk::Remove() {
  if (!m_icon) return;
  g_signal_handlers_disconnect_by_data(m_icon.get(), this);
  gtk_status_icon_set_visible(m_icon.get(), FALSE);
  m_icon.reset();
}

void TrayIconGtk::OnActivate(GtkStatusIcon*, gpointer data) {
  auto* self = static_cast<TrayIconGtk*>(data);
  if (self->m_onClick) self->m_onClick(Click::Left);
}

void TrayIconGtk::OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer data) {
  auto* self = static_cast<TrayIconGtk*>(data);
  if (self->m_onClick) self->m_onClick(Click::Right);
}

G_GNUC_END_IGNORE_DEPRECATIONS

bool TrayAvailable(GtkWidget* onScreenOf) {
  GdkDisplay* display = gtk_widget_get_display(onScreenOf);
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  const std::string selection =
      "_NET_SYSTEM_TRAY_S" +
      std::to_string(gdk_x11_screen_get_screen_number(gtk_widget_get_screen(onScreenOf)));
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

namespace {

// The menu's state until it has closed: whether the item was chosen, and
// who hears the answer. GTK activates an item after it has deactivated the
// menu, so the answer is given from the idle moment after both.
struct TrayMenu {
  unique_gobject<GtkWidget> menu;  // sunk, so that it lives until destroyed here
  bool chosen = false;
  std::function<void(bool)> done;

  static void OnItem(GtkMenuItem*, gpointer data) { static_cast<TrayMenu*>(data)->chosen = true; }
  static void OnDeactivate(GtkMenuShell*, gpointer data) { g_idle_add(&TrayMenu::Finish, data); }
  static gboolean Finish(gpointer data) {
    auto* self = static_cast<TrayMenu*>(data);
    const bool chosen = self->chosen;
    std::function<void(bool)> done = std::move(self->done);
    gtk_widget_destroy(self->menu.get());
    delete self;
    if (done) done(chosen);
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

void PopUpTrayMenu(const std::string& label, std::function<void(bool chosen)> done) {
  auto* state = new TrayMenu();
  state->done = std::move(done);
  state->menu.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  GtkWidget* menu = state->menu.get();
  GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
  g_signal_connect(item, "activate", G_CALLBACK(&TrayMenu::OnItem), state);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "deactivate", G_CALLBACK(&TrayMenu::OnDeactivate), state);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  // A menu that could not take the pointer never shows and never
  // deactivates: answer at once so that the window is not lost.
  if (!gtk_widget_get_visible(menu)) TrayMenu::OnDeactivate(nullptr, state);
}
