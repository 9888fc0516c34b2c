// The Linux game window's side of the commands: the settings menu under its
// button, the questions, the window's showing and hiding, and the boss key's
// tray icon. What each command does is GameController's.
#include "config/launcher_config.h"
#include "game/game_commands.h"
#include "game/game_window_webkit.h"
#include "platform/executable.h"
#include "platform/message_box_gtk.h"
#include "platform/text_gtk.h"
#include "skin/skin_button_gtk.h"

namespace {

constexpr char kCommandKey[] = "launcher-command";

}  // namespace

void GameWindowGtk::BuildSettingsMenu(const std::vector<MenuItem>& items) {
  m_menu.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  for (const MenuItem& entry : items) {
    GtkWidget* item = gtk_menu_item_new_with_label(GbkToUtf8(entry.text).c_str());
    g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(entry.commandId));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                       const int32_t id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(chosen), kCommandKey));
                       static_cast<GameWindowGtk*>(self)->m_controller.OnCommand(id);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), item);
  }
  gtk_widget_show_all(m_menu.get());
}

void GameWindowGtk::ShowSettingsMenu() {
  // Without a settings button there is nowhere to put the menu: a function
  // key bound through such an entry does nothing.
  SkinButtonGtk* anchor = FindButtonByType(kButtonSettings);
  if (!anchor || !m_menu || !gtk_widget_get_visible(anchor->Widget())) return;
  // The menu hangs from the button's rectangle in the window's own GdkWindow.
  // gtk_menu_popup_at_widget would pair the button's allocation (which
  // counts from the window) with the button's own GdkWindow (a drawing area
  // has one, already at that place), so the button's offset counted twice:
  // the menu went past the screen's right edge and GTK slid it back there,
  // which only looked right while the window was maximised.
  GtkWidget* button = anchor->Widget();
  GdkRectangle rect{0, 0, gtk_widget_get_allocated_width(button), gtk_widget_get_allocated_height(button)};
  if (!gtk_widget_translate_coordinates(button, m_window, 0, 0, &rect.x, &rect.y)) return;
  gtk_menu_popup_at_rect(GTK_MENU(m_menu.get()), gtk_widget_get_window(m_window), &rect,
                         GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

void GameWindowGtk::SetButtonLink(size_t buttonIndex, const GbkText& url) {
  if (buttonIndex < m_buttons.size()) m_buttons[buttonIndex]->SetLinkUrl(url.bytes);
}

bool GameWindowGtk::Ask(const GbkText& text, const GbkText& caption) {
  return AskQuestionGbk(GTK_WINDOW(m_window), text.bytes, caption.bytes);
}

GbkText GameWindowGtk::ExecutableName() const { return GbkText(ExecutableFileName()); }

bool GameWindowGtk::GameWindowShown() const { return m_window && gtk_widget_get_visible(m_window); }

void GameWindowGtk::ShowGameWindow() {
  if (m_window) gtk_window_present(GTK_WINDOW(m_window));
}

void GameWindowGtk::HideGameWindow() {
  if (m_window) gtk_widget_hide(m_window);
}

bool GameWindowGtk::ShowTrayIcon(const GbkText& tip) {
  // A desktop without a tray (GNOME without its extension) has nowhere to
  // put the icon.
  if (!TrayAvailable(m_window)) return false;
  m_tray.Show(m_icon.get(), GbkToUtf8(tip.bytes), [this](TrayIconGtk::Click click) {
    m_controller.OnTrayClick(click == TrayIconGtk::Click::Left ? TrayClick::LeftClick
                                                               : TrayClick::RightClick);
  });
  return true;
}

void GameWindowGtk::PopUpTrayMenu(const GbkText& closeItem) {
  // The menu answers later, from the main loop: by then the window may be
  // gone, and the answer finds nothing.
  ::PopUpTrayMenu(GbkToUtf8(closeItem.bytes), [this, alive = std::weak_ptr<int>(m_alive)](bool chosen) {
    if (alive.expired() || !m_window) return;
    m_controller.OnTrayMenuClosed(chosen);
  });
}
