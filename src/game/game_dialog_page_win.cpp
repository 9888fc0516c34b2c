// CGameDialog: its page, in the engine chosen for the run. WebView2 is
// created asynchronously: until its controller exists the placeholder
// paints, and when the creation fails (an answer with an error, or no
// answer within the time limit) the window hears it through its own queue
// and, with engine=auto, puts the system control in its place on the last
// address asked for; with engine=webview2 the player is told and the window
// ends.
#include <new>

#include "browser/webview2_engine_win.h"
#include "config/launcher_config.h"
#include "game/game_dialog_win.h"
#include "game/game_frame.h"
#include "platform/message_box_win.h"

namespace {

// The browser's host window: a visible child. The low bit 0x1000 is
// class-specific and means nothing to our host class; it is kept as the
// style this window has always had.
constexpr DWORD kGameBrowserStyle = WS_CHILD | WS_VISIBLE | 0x1000;
static_assert(kGameBrowserStyle == 0x50001000, "the game browser's window style");
// How long WebView2 may take to give the page a controller.
constexpr UINT kWebView2TimeLimitMs = 15000;

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

EngineSetting CGameDialog::Engine() const { return EngineSettingOf(m_config.GetSettings().engine); }

RECT CGameDialog::PageRect() const {
  const Rect work = WorkArea();
  return ToRect(BrowserRect(Size{work.Width(), work.Height()}, false, m_frame));
}

PageHost* CGameDialog::CreatePage(PageHostEvents& events) {
  // The controller hears the page through this window, which checks first
  // that it is still the window served.
  m_pageEvents = &events;
  // One engine for the run. When the operator asked for WebView2 and it
  // cannot be had, the player has been told what to install; the window ends.
  switch (ChoosePageEngine(Engine(), m_hWnd)) {
    case PageEngine::None:
      EndDialog(IDCANCEL);
      return nullptr;
    case PageEngine::WebView2:
      if (CreateWebView2Page()) return &m_choice;
      if (Engine() == EngineSetting::WebView2) {
        TellWebView2Failed();
        return nullptr;
      }
      break;
    case PageEngine::SystemControl:
      break;
  }
  return CreateSystemPage() ? &m_choice : nullptr;
}

bool CGameDialog::CreateWebView2Page() {
  m_webview.reset(new (std::nothrow) WebView2PageHost());
  if (!m_webview || !m_webview->Create(m_hWnd, m_hWnd, kGameBrowserControlId, kGameBrowserStyle, PageRect(),
                                       FindWebView2(Engine()), kWebView2FailedMessage, *this)) {
    m_webview.reset();
    return false;
  }
  m_choice.engine = m_webview.get();
  ::SetTimer(m_hWnd, kWebView2TimerId, kWebView2TimeLimitMs, nullptr);
  return true;
}

bool CGameDialog::CreateSystemPage() {
  if (!m_page.Create(this, kGameBrowserControlId, kGameBrowserStyle, PageRect(), *this)) return false;
  m_choice.engine = &m_page;
  return true;
}

void CGameDialog::TellWebView2Failed() {
  ShowMessageBox(m_hWnd, DecideEngine(EngineSetting::WebView2, WebView2Outcome::NoEnvironment).message,
                 u8"启动失败", MB_OK | MB_ICONERROR);
  EndDialog(IDCANCEL);
}

// Posted by the WebView2 host, or the time limit's timer.
void CGameDialog::OnWebView2Failed() {
  ::KillTimer(m_hWnd, kWebView2TimerId);
  if (!m_webview || m_webview->Ready()) return;
  m_choice.engine = nullptr;
  m_webview.reset();
  if (Engine() == EngineSetting::WebView2) return TellWebView2Failed();
  if (!CreateSystemPage()) return;
  if (!m_choice.lastUrl.empty()) m_page.Navigate(m_choice.lastUrl);
  if (m_initialised) LayoutChildren();
}
