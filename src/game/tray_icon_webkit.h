// The boss key's notification-area icon on Linux: an XEmbed tray icon
// (GtkStatusIcon; every X11 panel and tray host still embeds one) with the
// tooltip notifyTitle. The window decides what a click means through the
// portable TrayCallbackResponse: a left click shows the window again, a right
// click offers the one-item close menu.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/unique_gtk.h"

class TrayIconGtk {
 public:
  enum class Click { Left, Right };

  TrayIconGtk() = default;
  ~TrayIconGtk() { Remove(); }
  TrayIconGtk(const TrayIconGtk&) = delete;
  TrayIconGtk& operator=(const TrayIconGtk&) = delete;

  // Shows the icon (again) with `icon` (may be null) and the UTF-8 tooltip.
  void Show(GdkPixbuf* icon, const std::string& tooltip, std::function<void(Click)> onClick);
  void Remove();
  bool IsShown() const { return m_icon != nullptr; }

 private:
  static void OnActivate(GtkStatusIcon* icon, gpointer self);
  static void OnPopupMenu(GtkStatusIcon* icon, guint button, guint time, gpointer self);

  unique_gobject<GtkStatusIcon> m_icon;
  std::function<void(Click)> m_onClick;
};

// The one-item menu of the tray icon's right click: `label` (UTF-8) at the
// pointer. Calls done(true) when the item was chosen, done(false) when the
// menu closed otherwise; always once, after the menu is gone.
// Whether the screen has a tray that can take the icon (an XEmbed tray
// manager owns the screen's tray selection).
bool TrayAvailable(GtkWidget* onScreenOf);

void PopUpTrayMenu(const std::string& label, std::function<void(bool chosen)> done);
