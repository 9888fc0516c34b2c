// CGameDialog: the game window. A borderless popup dialog over the work area
// that draws its own frame from the skin's sprite sheet, carries the skinned
// title-bar buttons, and hosts the browser on the game page.
//
// The window is a thin view: every rule (geometry, hit test, states, command
// and key tables, script decoding) lives in the portable headers beside this
// one; the handlers here read Win32 state, ask those functions and apply the
// answer. The implementation is split by concern:
//   game_dialog_win.cpp           construction, initialisation, layout
//   game_dialog_paint_win.cpp     WM_PAINT
//   game_dialog_frame_win.cpp     hit test, sizing, drag, the three states
//   game_dialog_commands_win.cpp  buttons, menus, keys, close paths, restart
//   tray_icon_win.cpp             boss key and the notification-area icon
//   game_script_win.cpp           window.external and the replies to the page
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "browser/page_script_win.h"
#include "browser/web_browser_win.h"
#include "game/address_lookup_win.h"
#include "game/game_commands.h"
#include "game/game_geometry.h"
#include "game/game_states.h"
#include "game/script_bridge_win.h"
#include "game/tray_icon_win.h"
#include "platform/dialog_win.h"
#include "platform/unique_win.h"
#include "skin/skin_button_win.h"

class CGameDialog;
class LauncherConfig;

class CGameDialog : public Dialog {
 public:
  explicit CGameDialog(const LauncherConfig& config, Window* parent = nullptr);
  ~CGameDialog() override;

  // The URL navigated to at initialisation; cut to 255 bytes.
  void SetStartUrl(const char* url);
  // Where the script bridge finds the window to serve (the application's
  // m_pGameDlg). Until this is called it serves this window.
  void SetScriptTarget(CGameDialog* const* slot) {
    if (m_pBridge) m_pBridge->SetTarget(slot);
  }

  void LayoutChildren();
  CSkinButton* FindButtonByType(int32_t type) const;

  // Window states.
  void MaximizeToWorkArea();
  void RestoreNormalSize();
  void EnterFullScreen();
  void LeaveFullScreen();
  void ToggleFullScreen();

  // Commands.
  void HideToTray();
  void ShowSettingsMenu();
  void ConfirmAndRestart();
  // Ends the window once and marks it for a restart; later requests are
  // ignored. The new instance is started by whoever ran the window, after
  // its modal loop has ended (StartNewInstance), never while the page that
  // asked still runs.
  void RequestRestart();
  bool RestartRequested() const { return m_bRestartRequested; }
  void ConfirmAndClearCache();
  static void StartNewInstance();
  static void ClearUrlCache();

  // Script bridge.
  void DispatchScriptCommand(const DISPPARAMS* params);
  void SendToPage(int32_t code);
  void SendToPage(int32_t code, const std::string& payload);
  // Command 7: replies at once when the address is known, else starts the
  // session's one lookup (or waits for the one running) and replies when it
  // ends.
  void ReportIdentity();
  // Posted by the address lookup's worker when it ends.
  static constexpr UINT kAddressLookupDoneMessage = WM_APP + 7;

  const std::string& GetTitleText() const { return m_titleText; }
  const GameWindowStates& States() const { return m_states; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Frame pieces and their sizes, cut once at initialisation.
  struct PieceBitmap {
    unique_hbitmap bitmap;
    int width = 0;
    int height = 0;
  };

  bool CreateButtons(HBITMAP sheet);
  bool CreateLogo();
  void OnPaint();
  void OnSize();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnNcLButtonDown(WPARAM hitCode, LPARAM lParam);
  BOOL OnSetCursor(LPARAM lParam);
  bool OnMouseMove(WPARAM keys, LPARAM lParam);
  void OnSizing(RECT* rect);
  LRESULT OnTrayCallback(WPARAM iconId, LPARAM mouseMessage);
  void SendReplyText(const std::string& text);
  void OnAddressLookupDone();
  void SendIdentityReplies();
  void RunAction(GameAction action);
  void ShowStateButtons(bool maximized);
  void ShowChildrenForFullScreen(bool show);
  void MoveWindowTo(const Rect& rect);
  Rect WorkArea() const;
  Placement ReadPlacement() const;
  void ApplyPlacement(const Placement& placement);
  Size WindowSize() const;
  std::string CloseQuestionCaption() const;
  bool AskCloseQuestion();

  const LauncherConfig& m_config;
  char m_szStartUrl[256] = {};
  CWebBrowserEx m_browser;
  ScriptBridge* m_pBridge;  // one reference, ours; detached when the window goes
  CPageScript m_pageScript;
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;
  HWND m_hLogo = nullptr;  // a plain static control, destroyed with the window
  unique_hbitmap m_logoBitmap;
  std::string m_titleText;
  Point m_titleOrigin;
  COLORREF m_titleColor = 0;
  unique_hfont m_titleFont;
  std::array<PieceBitmap, kFramePieceCount> m_pieces;
  FrameSizes m_frame;
  ShortcutTable m_shortcuts{};
  bool m_bInitialised = false;
  GameWindowStates m_states;
  Size m_minimum;
  // The last mouse position seen in the client area while not dragging.
  Point m_dragAnchor;
  HICON m_hIcon = nullptr;  // a shared resource icon: never destroyed
  TrayIcon m_trayIcon;
  bool m_bRestartRequested = false;
  AddressLookup m_addressLookup;
  int m_waitingIdentityReplies = 0;  // added by HideToTray, removed after the tray menu
};
