// CLoginControlsDlg: the controls layer of the login window, the colour-
// keyed companion that lies over the skin picture of CLoginSkinDlg. It
// starts the update check it was given (the application owns it), with
// itself as the window to tell, and closes the login window when the check
// reports an update ready to install. Then it builds from the
// configuration's link sections:
//   type 1: a button that opens its url (every button opens a non-empty url
//           on every press, whatever its type), id 201, no command of its own
//   type 2: minimises the login window, id 202
//   type 3: asks closeMsg and closes the login window on OK, id 203
//   type 4: an html area: a hidden browser control (id 150 + the number of
//           html areas before it) that shows the operator's login page
// Both windows take the title setting as their text. Link section n uses
// the pictures "config/<n>_n.png" (normal) and "config/<n>_d.png" (pressed);
// a link of any other type builds nothing but still takes its number.
//
// Until the first browser has completed its first document, the last html
// area is painted in loginCenterColor; then every browser is shown. Each
// navigation of the first browser is matched against gameheader
// (HandOffGameUrl); the first one that yields a web page hands its game URL
// over and closes the login window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_sink_win.h"
#include "skin/color_key_dialog_win.h"

class CSkinButton;
class CWebBrowserEx;
class LauncherConfig;
class UpdateChecker;
struct LinkEntry;

// Receives the game URL (system code page) the login page handed over.
using GameUrlReceiver = std::function<void(const std::string&)>;

class CLoginControlsDlg : public CColorKeyDialog, public EventSinkOwner {
 public:
  static constexpr UINT kFirstHtmlAreaId = 150;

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

  // The close confirmation's caption: initname when it is not empty, else
  // the executable's file name without its directory and last extension
  // ("C:\a\Game.Client.exe" gives "Game.Client").
  static std::string CloseCaption(const std::string& initname, const std::string& exePath);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Starts the update check on its own thread, reporting to this window.
  void StartUpdateCheck();
  // A type 1, 2 or 3 link with its 1-based position n. False stops the
  // building; a button whose window exists stays, even without pictures.
  bool AddLinkButton(const LinkEntry& link, int n);
  // A type 4 link. False stops the building; the browser stays in the list.
  bool AddHtmlArea(const LinkEntry& link);
  static RECT AreaRect(const LinkEntry& link);
  // Starts the update check, then builds the page areas waiting in
  // m_pendingAreas, in order; the first that fails stops the rest.
  void BuildHtmlAreas();
  void OnMinimizeCommand();
  void OnCloseCommand();
  void OnPaint();
  // Events of the first browser.
  void OnDocumentComplete(IDispatch* frame, VARIANT* url);
  void OnBeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                         VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);

  const LauncherConfig& m_config;
  GameUrlReceiver m_gameUrlReceiver;
  COLORREF m_placeholderColor = 0;
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;  // in creation order
  std::vector<std::unique_ptr<CWebBrowserEx>> m_browsers;  // in creation order
  int32_t m_documentCompleteCount = 0;
  RECT m_htmlArea{0, 0, 0, 0};  // the last html area
  std::vector<const LinkEntry*> m_pendingAreas;  // into the configuration, which outlives the window
  bool m_bPageShown = false;
  bool m_bHandedOff = false;  // the game URL went over; the window is closing
  UpdateChecker* m_pUpdateCheck = nullptr;  // not owned: its thread may outlive us
};
