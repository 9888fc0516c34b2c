// The Linux game window's commands: title-bar buttons, the settings menu and
// function keys all end in RunAction with an action from the portable tables
// (game_commands.h); the close question guards every close path, restart
// and cache clearing ask first, and the boss key hides the window behind a
// tray icon.
#include "browser/web_view_gtk.h"
#include "config/close_question.h"
#include "config/launcher_config.h"
#include "game/game_commands.h"
#include "game/game_window_gtk.h"
#include "platform/executable.h"
#include "platform/message_box_gtk.h"
#include "platform/text_gtk.h"
#include "skin/skin_button_gtk.h"

namespace {

constexpr char kCommandKey[] = "launcher-command";

// What the Windows client's cache clearing removes: the cached documents and
// resources and the cookies (WinINet keeps its cookies among its cache
// entries). Storage the pages keep for themselves stays, as it does there.
constexpr WebKitWebsiteDataTypes kClearedData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_COOKIES);

void OnCacheCleared(GObject* manager, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  // Failures are ignored, as the Windows client ignores its cache's.
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
  if (error) g_error_free(error);
}

}  // namespace

void GameWindowGtk::BuildSettingsMenu() {
  m_menu.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  for (const MenuItem& entry : ::BuildSettingsMenu(m_config.GetMenus(), m_config.GetSettings().version)) {
    GtkWidget* item = gtk_menu_item_new_with_label(GbkToUtf8(entry.text).c_str());
    g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(entry.commandId));
    g_signal_connect(
        item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
          const int32_t id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(chosen), kCommandKey));
          // Command ids wrap like the 16-bit ids Windows gives them.
          static_cast<GameWindowGtk*>(self)->RunAction(ActionForCommand(static_cast<uint16_t>(id)));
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

void GameWindowGtk::RunAction(GameAction action) {
  switch (action) {
    case GameAction::None:
      break;
    case GameAction::Close:
      AskAndClose();
      break;
    case GameAction::Maximize:
      Maximize();
      break;
    case GameAction::Minimize:
      gtk_window_iconify(GTK_WINDOW(m_window));
      break;
    case GameAction::HideToTray:
      HideToTray();
      break;
    case GameAction::Restore:
      Restore();
      break;
    case GameAction::SettingsMenu:
      ShowSettingsMenu();
      break;
    case GameAction::Restart:
      ConfirmAndRestart();
      break;
    case GameAction::ClearCache:
      ConfirmAndClearCache();
      break;
    case GameAction::ToggleFullScreen:
      ToggleFullScreen();
      break;
  }
}

bool GameWindowGtk::PlayerConfirmsClose() {
  const QuestionText question = CloseQuestion(m_config.GetSettings(), ExecutableFileName());
  return AskQuestionGbk(GTK_WINDOW(m_window), question.text, question.caption);
}

void GameWindowGtk::AskAndClose() {
  if (m_loop.Quitting()) return;
  if (PlayerConfirmsClose()) {
    m_loop.Quit();
    return;
  }
  // The tray menu's close item removed the icon; a window left hidden
  // without it would be lost to the player, so it comes back.
  if (!m_tray.IsShown() && !gtk_widget_get_visible(m_window)) gtk_widget_show(m_window);
}

void GameWindowGtk::ConfirmAndRestart() {
  if (m_loop.Quitting() || !PlayerConfirmsClose()) return;
  RequestRestart();
}

void GameWindowGtk::RequestRestart() {
  if (m_restartRequested) return;
  m_restartRequested = true;
  m_loop.Quit();
}

void GameWindowGtk::ConfirmAndClearCache() {
  const GlobalSettings& settings = m_config.GetSettings();
  if (!AskQuestionGbk(GTK_WINDOW(m_window), settings.clearFlashMsg, settings.clearFlashTitle)) return;
  // The game pages' own data manager; the login pages share it.
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(m_web.GameContext());
  webkit_website_data_manager_clear(data, kClearedData, 0, nullptr, &OnCacheCleared, nullptr);
}

void GameWindowGtk::HideToTray() {
  // A desktop without a tray (GNOME without its extension) would leave the
  // hidden window with no way back: it is minimised instead.
  if (!TrayAvailable(m_window)) {
    gtk_window_iconify(GTK_WINDOW(m_window));
    return;
  }
  m_tray.Show(m_icon.get(), GbkToUtf8(m_config.GetSettings().notifyTitle),
              [this](TrayIconGtk::Click click) { OnTrayClick(click); });
  gtk_widget_hide(m_window);
}

void GameWindowGtk::OnTrayClick(TrayIconGtk::Click click) {
  const uint32_t mouse = click == TrayIconGtk::Click::Left ? kWmLButtonUp : kWmRButtonUp;
  switch (TrayCallbackResponse(kTrayIconId, mouse)) {
    case TrayResponse::ShowWindow:
      gtk_window_present(GTK_WINDOW(m_window));
      break;
    case TrayResponse::CloseMenu:
      // The menu answers later, from the main loop: by then the page may
      // have ended the window (command 1), and the answer finds nothing.
      PopUpTrayMenu(
          GbkToUtf8(m_config.GetSettings().notifyCloseTitle),
          [this, alive = std::weak_ptr<int>(m_alive)](bool chosen) {
            if (alive.expired() || !m_window) return;
            m_tray.Remove();
            if (chosen)
              AskAndClose();
            else if (!gtk_widget_get_visible(m_window))
              gtk_widget_show(m_window);  // a hidden window with no icon would be lost to the player
          });
      break;
    case TrayResponse::NotOurs:
    case TrayResponse::Nothing:
      break;
  }
}
