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
//   type 4: an html area: a hidden page host of the run's engine
//           (login_page_area_win.h) that shows the operator's login page;
//           its events go to the controller
// Both windows take the title setting as their text. The buttons are made
// in OnInitDialog; the update check (the application owns it; this window
// is the one it tells, and an update ready to install closes the login
// window) and the page areas follow from a posted message, once the window
// is up. Addresses the page reports are converted to the system code page
// here (PageAddress), once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "login/login_controller.h"
#include "skin/color_key_dialog_win.h"

class CSkinButton;
class LauncherConfig;
class LoginPageArea;
class UpdateChecker;

// Receives the game URL (system code page) the login page handed over.
using GameUrlReceiver = std::function<void(const std::string&)>;

class CLoginControlsDlg : public CColorKeyDialog, private LoginView {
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
  void SetTitle(const GbkText& title) override;
  bool AddButton(const LoginControlPlan& button) override;
  void StartUpdateCheck() override;
  PageHost* AddPageArea(const LoginControlPlan& area, PageHostEvents& events) override;
  void PageAreasShown(const LoginControlPlan* placeholder) override;
  GbkText PageAddress(const std::u16string& url) override;
  void Minimize() override;
  bool AskQuestion(const QuestionText& question) override;
  void HandOver(const GbkText& gameUrl) override;
  void Close() override;

  void OnPaint();
  void OnWebView2Failed(bool notStarted);

  const LauncherConfig& m_config;
  LoginController m_controller;
  GameUrlReceiver m_gameUrlReceiver;
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;  // in creation order
  // In creation order; a host whose control could not be made stays.
  std::vector<std::unique_ptr<LoginPageArea>> m_pages;
  UpdateChecker* m_pUpdateCheck = nullptr;  // not owned: its thread may outlive us
};
