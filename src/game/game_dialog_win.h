// CGameDialog: the game window. A borderless popup dialog over the work area
// that draws its own frame from the skin's sprite sheet, carries the skinned
// title-bar buttons, and hosts the browser on the game page.
//
// What the window does (build order, actions, the script bridge's commands
// and replies, the close, restart and tray flows) is GameController's; this
// class is its GameView over Win32, the page an MshtmlPageHost or a
// WebView2PageHost (the run's engine, game_dialog_page_win.cpp). The rules of
// the frame (geometry, hit test, states) live in the portable headers beside
// this one; the handlers here read Win32 state, ask those functions and apply
// the answer. The implementation is split by concern:
//   game_dialog_win.cpp           construction, the build steps, layout
//   game_dialog_page_win.cpp      the page's engine, WebView2's fallback
//   game_dialog_paint_win.cpp     WM_PAINT
//   game_dialog_frame_win.cpp     hit test, sizing, drag, the three states
//   game_dialog_commands_win.cpp  command ids, keys, menus, questions
//   tray_icon_win.cpp             the notification-area icon
//   game_identity_win.cpp         the identity report's sources
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "browser/engine_choice.h"
#include "browser/page_host_mshtml_win.h"
#include "browser/page_host_webview2_win.h"
#include "config/archive_image_win.h"
#include "game/address_lookup_win.h"
#include "game/game_controller.h"
#include "game/game_geometry.h"
#include "game/game_states.h"
#include "game/game_view.h"
#include "game/tray_icon_win.h"
#include "platform/dialog_win.h"
#include "platform/unique_win.h"
#include "skin/skin_button_win.h"

class LauncherConfig;

class CGameDialog final : public Dialog,
                          private GameView,
                          private PageHostEvents,
                          private ExternalAddressLookup,
                          private HardwareAddressSource {
 public:
  explicit CGameDialog(const LauncherConfig& config, Window* parent = nullptr);
  ~CGameDialog() override;

  // The URL navigated to at initialisation; cut to 255 bytes. Before the
  // window runs.
  void SetStartUrl(const char* url);
  // Where page calls find the window to serve (the application's
  // m_pGameDlg): while the slot holds another window, or null, they do
  // nothing. Until this is called the window serves itself.
  void SetScriptTarget(CGameDialog* const* slot) { m_target = slot; }
  // The window ended for a restart; the new instance is started by whoever
  // ran the window, after its modal loop has ended.
  bool RestartRequested() const { return m_controller && m_controller->RestartRequested(); }
  static void StartNewInstance();

  // Posted by the address lookup's worker when it ends; after the tray menu
  // (wParam: the close item was chosen).
  static constexpr UINT kAddressLookupDoneMessage = WM_APP + 7;
  static constexpr UINT kTrayMenuClosedMessage = WM_APP + 8;
  // Posted by the WebView2 host when its engine cannot be created.
  static constexpr UINT kWebView2FailedMessage = WM_APP + 9;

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

  // The page the controller talks to: the run's engine, which changes at
  // most once, from WebView2 to the system control, when WebView2's creation
  // fails after the window is up; the address last asked for then goes to
  // the system control.
  class PageChoice final : public PageHost {
   public:
    PageHost* engine = nullptr;
    GbkText lastUrl;
    void Navigate(const GbkText& url) override {
      lastUrl = url;
      if (engine) engine->Navigate(url);
    }
    std::u16string TopUrl() override { return engine ? engine->TopUrl() : std::u16string(); }
    void Place(const PageArea& area) override {
      if (engine) engine->Place(area);
    }
    void Show(bool shown) override {
      if (engine) engine->Show(shown);
    }
    void RedrawNow() override {
      if (engine) engine->RedrawNow();
    }
    bool CallFunction(const char* name, const std::vector<GbkText>& args) override {
      return engine && engine->CallFunction(name, args);
    }
    void ClearBrowsingData() override {
      if (engine) engine->ClearBrowsingData();
    }
  };
  static constexpr UINT_PTR kWebView2TimerId = 23;

  // The page's engine (game_dialog_page_win.cpp).
  EngineSetting Engine() const;
  RECT PageRect() const;
  bool CreateWebView2Page();
  bool CreateSystemPage();
  void TellWebView2Failed();
  void OnWebView2Failed();

  // GameView.
  void CoverWorkArea(const GbkText& windowText) override;
  bool LoadSkin(const FramePieces& pieces) override;
  PageHost* CreatePage(PageHostEvents& events) override;
  bool AddButton(const GameButtonPlan& button) override;
  bool AddLogo() override;
  void FinishBuild(const std::vector<MenuItem>& settingsMenu) override;
  void SetTitle(const GbkText& text, Point origin, SkinColour colour) override;
  void Layout() override { LayoutChildren(); }
  void PaintNow() override { ::UpdateWindow(m_hWnd); }
  void Maximize() override { MaximizeToWorkArea(); }
  void Restore() override { RestoreNormalSize(); }
  void Minimize() override { ShowWindow(SW_MINIMIZE); }
  void ToggleFullScreen() override;
  // The system control's pages have no full screen of their own.
  bool PageFullScreen(bool) override { return false; }
  void ShowSettingsMenu() override;
  void SetButtonLink(size_t buttonIndex, const GbkText& url) override;
  bool Ask(const GbkText& text, const GbkText& caption) override;
  GbkText ExecutableName() const override;
  bool GameWindowShown() const override { return ::IsWindowVisible(m_hWnd) != FALSE; }
  void ShowGameWindow() override { ShowWindow(SW_SHOW); }
  void HideGameWindow() override { ShowWindow(SW_HIDE); }
  void EndWindow() override { EndDialog(IDOK); }
  bool ShowTrayIcon(const GbkText& tip) override;
  void RemoveTrayIcon() override { m_trayIcon.Remove(); }
  bool TrayIconShown() const override { return m_trayIcon.IsShown(); }
  void PopUpTrayMenu(const GbkText& closeItem) override;

  // PageHostEvents: to the controller while this window is the one served.
  bool Served() const { return m_pageEvents && (!m_target || *m_target == this); }
  bool OnNavigating(FrameKind frame, const std::u16string& url, const std::u16string& fromDocument) override;
  bool TakesAddress(const std::u16string& url) override;
  void OnDocumentComplete(FrameKind frame, const std::u16string& url) override;
  void OnBridgeCall(const std::u16string& documentUrl, const std::vector<ScriptArg>& args) override;
  bool OnPageFullScreen(bool enter) override;

  // The identity report's sources (game_identity_win.cpp).
  void Start(const std::string& url, AddressLookupListener& listener) override;
  bool FirstAdapterAddress(uint8_t address[6]) override;
  void OnAddressLookupDone();
  static bool ToOemText(const std::u16string& text, std::string& out);

  void LayoutChildren();
  CSkinButton* FindButtonByType(int32_t type) const;
  void OnPaint();
  void OnSize();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnNcLButtonDown(WPARAM hitCode, LPARAM lParam);
  BOOL OnSetCursor(LPARAM lParam);
  bool OnMouseMove(WPARAM keys, LPARAM lParam);
  void OnSizing(RECT* rect);
  LRESULT OnTrayCallback(WPARAM iconId, LPARAM mouseMessage);
  void MaximizeToWorkArea();
  void RestoreNormalSize();
  void EnterFullScreen();
  void LeaveFullScreen();
  void ShowStateButtons(bool maximized);
  void ShowChildrenForFullScreen(bool show);
  void MoveWindowTo(const Rect& rect);
  Rect WorkArea() const;
  Placement ReadPlacement() const;
  void ApplyPlacement(const Placement& placement);
  Size WindowSize() const;

  const LauncherConfig& m_config;
  char m_startUrl[256] = {};
  CGameDialog* const* m_target = nullptr;
  MshtmlPageHost m_page;
  std::unique_ptr<WebView2PageHost> m_webview;
  PageChoice m_choice;
  PageHostEvents* m_pageEvents = nullptr;  // the controller
  DibImage m_sheet;                        // style.png while the window is built
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;
  HWND m_logo = nullptr;  // a plain static control, destroyed with the window
  unique_hbitmap m_logoBitmap;
  std::string m_titleText;
  Point m_titleOrigin;
  COLORREF m_titleColor = 0;
  unique_hfont m_titleFont;
  std::array<PieceBitmap, kFramePieceCount> m_pieces;
  FrameSizes m_frame;
  std::vector<MenuItem> m_menuItems;
  bool m_initialised = false;
  GameWindowStates m_states;
  Size m_minimum;
  // The last mouse position seen in the client area while not dragging.
  Point m_dragAnchor;
  HICON m_icon = nullptr;  // a shared resource icon: never destroyed
  TrayIcon m_trayIcon;
  AddressLookup m_addressLookup;
  AddressLookupListener* m_lookupListener = nullptr;
  // Made at initialisation, from the start URL given by then.
  std::unique_ptr<GameController> m_controller;
};
