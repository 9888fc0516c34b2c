// CLoginControlsDlg: the controls layer of the login window, the colour-
// keyed companion that lies over the skin picture of CLoginSkinDlg, and the
// Win32 view of the login window's LoginController (login/login_controller.h),
// which decides what is built, in which order, when the window closes and
// which navigation hands the game over. What the view makes of the plan
// (login/login_plan.h), with the plan's ids, places and pictures:
//   type 1: a button that opens its url (every button opens a non-empty url
//           on every press, whatever its type), no command of its own
//   type 2: minimises the login window
//   type 3: asks closeMsg and closes the login window on OK
//   type 4: an html area: a hidden browser control that shows the
//           operator's login page
// Both windows take the title setting as their text. The buttons are made
// in OnInitDialog; the update check (the application owns it; this window
// is the one it tells, and an update ready to install closes the login
// window) and the browser controls follow from a posted message, once the
// window is up. The first browser's BeforeNavigate2 asks the controller,
// with whether the navigating browser is the first browser itself or a
// frame, and the frame's own document.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "login/login_controller.h"
#include "platform/event_sink_win.h"
#include "skin/color_key_dialog_win.h"

class CSkinButton;
class CWebBrowserEx;
class LauncherConfig;
class UpdateChecker;

// Receives the game URL (system code page) the login page handed over.
using GameUrlReceiver = std::function<void(const std::string&)>;

class CLoginControlsDlg : public CColorKeyDialog, public EventSinkOwner, private LoginView {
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
  // The login keys' rule, for the skin window's filter.
  LoginKeyAction ClassifyKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown) const {
    return m_controller.OnKey(virtualKey, ctrlDown, shiftDown);
  }

  const std::vector<std::unique_ptr<CSkinButton>>& GetButtons() const { return m_buttons; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // LoginView
  void SetTitle(const std::string& title) override;
  bool AddButton(const LoginControlPlan& button) override;
  void StartUpdateCheck() override;
  bool AddPageArea(const LoginControlPlan& area) override;
  void ShowPageAreas() override;
  void Minimize() override;
  bool AskQuestion(const QuestionText& question) override;
  void HandOver(const std::string& gameUrl) override;
  void Close() override;

  void OnPaint();
  // Events of the first browser.
  void OnDocumentComplete(IDispatch* frame, VARIANT* url);
  void OnBeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                         VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);
  // The navigating browser is the first browser itself.
  bool IsFirstBrowser(IDispatch* source) const;
  // The URL of the document a frame shows before it navigates ("" when it
  // has none).
  static std::string FrameDocumentUrl(IDispatch* frame);

  const LauncherConfig& m_config;
  LoginController m_controller;
  GameUrlReceiver m_gameUrlReceiver;
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;     // in creation order
  std::vector<std::unique_ptr<CWebBrowserEx>> m_browsers;  // in creation order
  bool m_bInBrowserEvent = false;                          // a close then waits for the event's return
  UpdateChecker* m_pUpdateCheck = nullptr;                 // not owned: its thread may outlive us
};
