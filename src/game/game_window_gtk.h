// The game window of the Linux client: an undecorated GTK window that covers
// the work area, paints its frame and title bar from "config/style.png" with
// the portable geometry of the Windows game window (frame pieces, paint plan,
// button and browser places: game_geometry.h), carries the title-bar buttons,
// the logo and the title text, and hosts a web view on the game URL.
//
// The frame (game_frame_gtk.cpp): the portable hit test decides where the
// pointer is; edges and corners hand a resize to the window manager, the
// title band a move, a double click in the band switches maximized and
// normal; the three states are the portable state model's. The commands
// (game_commands_gtk.cpp): buttons, the settings menu, function keys, the
// close question, restart, cache clearing and the boss key's tray icon
// (tray_icon_gtk.h).
//
// The game page's script bridge (game_script_gtk.cpp): window.external.
// JsCallClient of every frame reaches this window as a message from the web
// process with the calling frame's URI (web_extension_gtk.cpp); calls from
// documents the bridge does not answer (BridgePolicy) do nothing; replies go
// through the page's ClientCallJs in the top document.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "browser/web_origin.h"
#include "game/game_commands.h"
#include "game/game_geometry.h"
#include "game/game_states.h"
#include "game/tray_icon_gtk.h"
#include "platform/modal_loop_gtk.h"
#include "platform/unique_gtk.h"

class LauncherConfig;
class SkinButtonGtk;
class WebEnvironment;
struct AddressLookupJob;

class GameWindowGtk {
 public:
  GameWindowGtk(const LauncherConfig& config, WebEnvironment& web, const std::string& startUrl);
  ~GameWindowGtk();
  GameWindowGtk(const GameWindowGtk&) = delete;
  GameWindowGtk& operator=(const GameWindowGtk&) = delete;

  // Shows the window and runs until it closes.
  void Run();
  // The page asked for a restart (command 2): the caller starts a new
  // instance once this window is gone.
  bool RestartRequested() const { return m_restartRequested; }

 private:
  // False when building stopped early; the window then stays with what was
  // built, as the Windows window does.
  bool Build();
  void DestroyWidgets();
  bool CreateButtons(const GdkPixbuf* sheet);
  bool CreateLogo();
  Size WindowSize() const;
  Rect WorkArea() const;
  void LayoutChildren();
  SkinButtonGtk* FindButtonByType(int32_t type) const;

  // The frame and the states (game_frame_gtk.cpp).
  void ConnectFrameEvents();
  Rect WindowRect() const;
  Rect ScreenRect() const;
  void MoveWindowTo(const Rect& r);
  void Maximize();
  void Restore();
  void ShowStateButtons();
  void ShowChildrenForFullScreen(bool show);
  void EnterFullScreen();
  void LeaveFullScreen();
  void ToggleFullScreen();
  // The page's own full screen (requestFullscreen) is the window's, in the
  // same state model as F11's.
  void ConnectPageFullScreen();
  static gboolean OnPageEnterFullScreen(WebKitWebView* view, gpointer self);
  static gboolean OnPageLeaveFullScreen(WebKitWebView* view, gpointer self);
  void SetPointerCursor(int hitCode);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);

  // The commands (game_commands_gtk.cpp).
  void BuildSettingsMenu();
  void ShowSettingsMenu();
  void RunAction(GameAction action);
  // The close question; true: OK.
  bool PlayerConfirmsClose();
  void AskAndClose();
  void ConfirmAndRestart();
  // Ends the window once and marks it for a restart; later requests do
  // nothing, so a page that asks many times still gets one new instance.
  void RequestRestart();
  void ConfirmAndClearCache();
  void HideToTray();
  void OnTrayClick(TrayIconGtk::Click click);

  // The script bridge (game_script_gtk.cpp).
  void OnBridgeCall(const std::string& frameUri, GVariant* args);
  void SendToPage(int32_t code, const std::string& payload);
  void ReportIdentity();
  void OnLookupDone(int result, const std::string& address);
  void SendIdentityReplies();
  // The window is going: a lookup still running is cancelled and its end
  // finds no window.
  void AbandonLookup();

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
  friend struct AddressLookupJob;

  const LauncherConfig& m_config;
  WebEnvironment& m_web;
  std::string m_startUrl;  // at most 255 bytes
  GtkWidget* m_window = nullptr;
  GtkWidget* m_layer = nullptr;  // PlacedLayout over the whole window
  GtkWidget* m_view = nullptr;
  std::vector<SkinButtonGtk*> m_buttons;  // creation order; owned by their widgets
  std::array<unique_surface, kFramePieceCount> m_pieces;
  FrameSizes m_frame;
  unique_surface m_logo;
  Rect m_logoRect;
  std::string m_titleText;  // system code page, at most 255 bytes
  Point m_titleOrigin;
  int32_t m_titleColor = 0;
  GameWindowStates m_states;
  ShortcutTable m_shortcuts{};
  BridgePolicy m_policy;
  bool m_initialised = false;
  bool m_restartRequested = false;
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

  // Command 7: the external address is looked up once per window; replies
  // wait for it (at most kMaxWaitingIdentityReplies).
  enum class LookupState { Idle, Running, Done };
  LookupState m_lookupState = LookupState::Idle;
  AddressLookupJob* m_lookupJob = nullptr;
  int m_lookupResult = 0;
  std::string m_lookupAddress;
  int m_waitingIdentityReplies = 0;
};
