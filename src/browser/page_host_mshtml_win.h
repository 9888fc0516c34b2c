// The page host of the system's web browser control (page_host.h): a
// CWebBrowserEx child window whose documents each get their own
// window.external (script_bridge_win.h), page functions called through
// CPageScript, navigations heard through the UI controller's event sink.
//
// Order of creation (Create): the control, "about:blank", the UI controller
// with no scroll bars and, for a game page, the script bridge as the
// external provider and the control's own script-error dialogs off. The
// caller then navigates to its page. All calls on the window's thread, which
// has started OLE.
#pragma once

#include <windows.h>

#include "browser/page_host.h"
#include "browser/page_script_win.h"
#include "browser/script_bridge_win.h"
#include "browser/web_browser_win.h"

class Window;

class MshtmlPageHost final : public PageHost, private NavigationListener {
 public:
  MshtmlPageHost() noexcept = default;
  // Detaches the bridge (later calls from documents find nobody) and ends
  // the control; the parent window should be gone by then.
  ~MshtmlPageHost() override;
  MshtmlPageHost(const MshtmlPageHost&) = delete;
  MshtmlPageHost& operator=(const MshtmlPageHost&) = delete;

  // What the page gets from the client. A game page: window.external (the
  // script bridge), and no script-error dialogs of the control's own. A
  // login page: neither; navigating is its only way to speak to the client.
  enum class PageKind { Game, Login };

  // The control as child `id` of parent at rect (parent's client
  // coordinates) with this window style; events to `events`, which must
  // outlive this host. False when the control cannot be created.
  bool Create(Window* parent, UINT id, DWORD style, const RECT& rect, PageHostEvents& events,
              PageKind kind = PageKind::Game);
  // No event reaches the listener any more (its owner is going).
  void Close();

  void Navigate(const GbkText& url) override;
  std::u16string TopUrl() override;
  void Place(const PageArea& area) override;
  void Show(bool shown) override;
  void RedrawNow() override;
  bool CallFunction(const char* name, const std::vector<GbkText>& args) override;
  // WinINet's URL cache, which the system control shares with every program
  // of the user (its cookies are among the entries).
  void ClearBrowsingData() override;

 private:
  bool OnBeforeNavigate(bool top, const std::wstring& url, const std::wstring& frameDocumentUrl) override;
  void OnDocumentComplete(bool top, const std::wstring& url) override;

  CWebBrowserEx m_browser;
  CPageScript m_pageScript;
  ScriptBridge* m_bridge = nullptr;  // one reference, ours
  PageHostEvents* m_events = nullptr;
};
