// The game window of the Linux client: an undecorated GTK window that covers
// the work area, paints its frame and title bar from "config/style.png" with
// the portable geometry of the Windows game window (frame pieces, paint plan,
// button and browser places: game_geometry.h), carries the title-bar buttons,
// the logo and the title text, and hosts a web view on the game URL.
//
// The frame (game_frame_webkit.cpp): the portable hit test decides where the
// pointer is; edges and corners hand a resize to the window manager, the
// title band a move, a double click in the band switches maximized and
// normal; the three states are the portable state model's. The commands
// (game_commands_webkit.cpp): buttons, the settings menu, function keys, the
// close question, restart, cache clearing and the boss key's tray icon
// (tray_icon_webkit.h).
//
// The game window's behaviour (build order, actions, the script bridge's
// commands, the close, restart and tray flows) is GameController's; this
// class is its GameView over GTK, and the page a WebKitPageHost.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "browser/page_host_webkit.h"
#include "game/address_lookup_webkit.h"
#include "game/game_controller.h"
#include "game/game_geometry.h"
#include "game/game_states.h"
#include "game/game_view.h"
#include "game/tray_icon_webkit.h"
#include "platform/modal_loop_gtk.h"
#include "platform/unique_gtk.h"

class LauncherConfig;
class SkinButtonGtk;
class WebEnvironment;

class GameWindowGtk final : public GameView {
 public:
  GameWindowGtk(const LauncherConfig& config, WebEnvironment& web, const std::string& startUrl);
  ~GameWindowGtk();
  GameWindowGtk(const GameWindowGtk&) = delete;
  GameWindowGtk& operator=(const GameWindowGtk&) = delete;

  // Shows the window and runs until it closes.
  void Run();
  // The page asked for a restart (command 2): the caller starts a new
  // instance once this window is gone.
  bool RestartRequested() const { return m_controller.RestartRequested(); }

  // GameView.
  void CoverWorkArea(const GbkText& windowText) override;
  bool LoadSkin(const FramePieces& pieces) override;
  PageHost* CreatePage(PageHostEvents& events) override;
  bool AddButton(const GameButtonPlan& button) override;
  bool AddLogo() override;
  void FinishBuild(const std::vector<MenuItem>& settingsMenu) override;
  void SetTitle(const GbkText& text, Point origin, SkinColour colour) override;
  void Layout() override { LayoutChildren(); }
  void PaintNow() override;
  void Maximize() override;
  void Restore() override;
  void Minimize() override;
  void ToggleFullScreen() override;
  bool PageFullScreen(bool enter) override;
  void ShowSettingsMenu() override;
  void SetButtonLink(size_t buttonIndex, const GbkText& url) override;
  bool Ask(const GbkText& text, const GbkText& caption) override;
  GbkText ExecutableName() const override;
  bool GameWindowShown() const override;
  void ShowGameWindow() override;
  void HideGameWindow() override;
  void EndWindow() override { m_loop.Quit(); }
  bool ShowTrayIcon(const GbkText& tip) override;
  void RemoveTrayIcon() override { m_tray.Remove(); }
  bool TrayIconShown() const override { return m_tray.IsShown(); }
  void PopUpTrayMenu(const GbkText& closeItem) override;

 private:
  void DestroyWidgets();
  Size WindowSize() const;
  Rect WorkArea() const;
  void LayoutChildren();
  SkinButtonGtk* FindButtonByType(int32_t type) const;

  // The frame and the states (game_frame_webkit.cpp).
  void ConnectFrameEvents();
  Rect WindowRect() const;
  Rect ScreenRect() const;
  void MoveWindowTo(const Rect& r);
  void ShowStateButtons();
  void ShowChildrenForFullScreen(bool show);
  void EnterFullScreen();
  void LeaveFullScreen();
  void SetPointerCursor(int hitCode);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);

  // The settings menu (game_commands_webkit.cpp).
  void BuildSettingsMenu(const std::vector<MenuItem>& items);

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);

  const LauncherConfig& m_config;
  WebEnvironment& m_web;
  GtkWidget* m_window = nullptr;
  GtkWidget* m_layer = nullptr;            // PlacedLayout over the whole window
  std::unique_ptr<WebKitPageHost> m_page;  // its view goes with the window
  unique_gobject<GdkPixbuf> m_sheet;       // style.png while the window is built
  std::vector<SkinButtonGtk*> m_buttons;   // creation order; owned by their widgets
  std::array<unique_surface, kFramePieceCount> m_pieces;
  FrameSizes m_frame;
  unique_surface m_logo;
  Rect m_logoRect;
  GbkText m_titleText;
  Point m_titleOrigin;
  SkinColour m_titleColour;
  GameWindowStates m_states;
  bool m_initialised = false;
  // The window's full screen began with the page's request, not with F11.
  bool m_fullScreenByPage = false;
  Size m_laidOut;
  Point m_dragAnchor;     // the title-band drag's last point while not dragging
  bool m_sizing = false;  // a resize was handed to the window manager; the button is still down
  int m_cursorHit = -1;   // the hit code whose cursor shows now
  std::array<unique_gobject<GdkCursor>, 5> m_cursors;  // by CursorId, loaded on first use
  unique_gobject<GtkWidget> m_menu;  // the settings menu, sunk: it lives as long as the window
  unique_gobject<GdkPixbuf> m_icon;  // the operator's icon, else the logo; also the tray icon
  TrayIconGtk m_tray;
  std::shared_ptr<int> m_alive =
      std::make_shared<int>(0);  // expires with the window; late callbacks check it
  ModalLoop m_loop;
  AddressLookupGtk m_lookup;
  GameController m_controller;  // last: it calls into everything above
};
