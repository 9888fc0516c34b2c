// CLoginControlsDlg: the controls layer of the login window, the colour-
// keyed companion that lies over the skin picture of CLoginSkinDlg. It
// starts the update check it was given (the application owns it), with
// itself as the window to tell, and closes the login window when the check
// reports an update ready to install. Then it builds what the login plan
// (login/login_plan.h) lists, with the plan's ids, places and pictures:
//   type 1: a button that opens its url (every button opens a non-empty url
//           on every press, whatever its type), no command of its own
//   type 2: minimises the login window
//   type 3: asks closeMsg and closes the login window on OK
//   type 4: an html area: a hidden browser control that shows the
//           operator's login page
// Both windows take the title setting as their text.
//
// Until the first browser has completed its first document, the last html
// area is painted in loginCenterColor; then every browser is shown. Each
// navigation of the first browser is matched against gameheader
// (HandOffGameUrl); the first one that yields a web page hands its game URL
// over and closes the login window, if the HandOffPolicy lets it: from the
// first browser itself always, from a frame only when the frame's own
// document is one of the operator's, and only to a game host it allows (a
// refused game cancels the navigation; a refused frame's navigation goes on
// in the frame).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "login/hand_off.h"
#include "login/login_plan.h"
#include "platform/event_sink_win.h"
#include "skin/color_key_dialog_win.h"

class CSkinButton;
class CWebBrowserEx;
class LauncherConfig;
class UpdateChecker;

// Receives the game URL (system code page) the login page handed over.
using GameUrlReceiver = std::function<void(const std::string&)>;

class CLoginControlsDlg : public CColorKeyDialog, public EventSinkOwner {
 public:
  // Pure green: no picture of a skin uses it for a visible pixel.
  static constexpr COLORREF kKeyColor = 0x00FF00;

  // parent: the login skin window, which also sets itself as owner dialog.
  // config must outlive the dialog.
  CLoginControlsDlg(Window* parent, const LauncherConfig& config);
  ~CLoginControlsDlg() override;

  // Where the hand-off goes; without one the login window still closes.
  void SetGameUrlReceiver(GameUrlReceiver receiver) { m_gameUrlReceiver = std::move(receiver); }
  // The update check to start when the window is made; none: no check. It
  // must outlive the window.
  void SetUpdateCheck(UpdateChecker* checker) { m_pUpdateCheck = checker; }

  // Enter and Esc skip this dialog's key processing and go on to the skin
  // window's filter and then to their target, so neither ends the dialog.
  BOOL PreTranslateMessage(MSG* msg) override;

  const std::vector<std::unique_ptr<CSkinButton>>& GetButtons() const { return m_buttons; }
  const std::vector<std::unique_ptr<CWebBrowserEx>>& GetBrowsers() const { return m_browsers; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Starts the update check on its own thread, reporting to this window.
  void StartUpdateCheck();
  // A planned button. False stops the building; a button whose window
  // exists stays, even without pictures.
  bool AddLinkButton(const LoginControlPlan& button);
  // A planned html area. False stops the building; the browser stays in the
  // list.
  bool AddHtmlArea(const LoginControlPlan& area);
  static RECT AreaRect(const LoginControlPlan& area);
  // Starts the update check, then builds the page areas waiting in
  // m_pendingAreas, in order; the first that fails stops the rest.
  void BuildHtmlAreas();
  void OnMinimizeCommand();
  void OnCloseCommand();
  void OnPaint();
  // Events of the first browser.
  void OnDocumentComplete(IDispatch* frame, VARIANT* url);
  // The first browser itself, or a frame whose document may hand over.
  bool MayHandOver(IDispatch* source) const;
  void OnBeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                         VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);

  const LauncherConfig& m_config;
  const LoginPlan m_plan;
  HandOffPolicy m_handOffPolicy;  // from the first html area's URL
  GameUrlReceiver m_gameUrlReceiver;
  COLORREF m_placeholderColor = 0;
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;     // in creation order
  std::vector<std::unique_ptr<CWebBrowserEx>> m_browsers;  // in creation order
  int32_t m_documentCompleteCount = 0;
  RECT m_htmlArea{0, 0, 0, 0};                          // the last html area
  std::vector<const LoginControlPlan*> m_pendingAreas;  // into m_plan
  bool m_bPageShown = false;
  bool m_bHandedOff = false;                // the game URL went over; the window is closing
  UpdateChecker* m_pUpdateCheck = nullptr;  // not owned: its thread may outlive us
};
