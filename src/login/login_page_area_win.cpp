/*
 * Puts a login page in one of two engines and forwards the page calls to whichever one m_engine
 * points at. The system control is a child of the dialog, while WebView2 lives in an owned popup
 * that has to be moved along with it. The last address and the shown state are kept here, so
 * FallBack can replay them into the system control when WebView2 is not ready.
 */
#include "login/login_page_area_win.h"

#include <new>

#include "browser/page_host_mshtml_win.h"
#include "browser/page_host_webview2_win.h"
#include "platform/window_win.h"

namespace {

constexpr wchar_t kPopupClass[] = L"LauncherLoginPage";

bool RegisterPopupClass() {
  // Registered once for all areas, as a second registration of the same name would fail; a failed
  // result is kept too.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kPopupClass;
    return ::RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

}  // namespace

LoginPageArea::LoginPageArea() noexcept = default;

LoginPageArea::~LoginPageArea() { Close(); }

bool LoginPageArea::CreateSystem(Window* dialog, UINT id, const RECT& rect, PageHostEvents& events) {
  m_dialog = dialog;
  m_id = id;
  m_rect = rect;
  m_events = &events;
  m_system.reset(new (std::nothrow) MshtmlPageHost());
  if (!m_system || !m_system->Create(dialog, id, WS_CHILD, rect, events, MshtmlPageHost::PageKind::Login)) {
    m_system.reset();
    return false;
  }
  m_engine = m_system.get();
  return true;
}

bool LoginPageArea::CreateWebView2(Window* dialog, UINT id, const RECT& rect,
                                   const WebView2Prospect& prospect, UINT failedMessage,
                                   PageHostEvents& events) {
  m_dialog = dialog;
  m_id = id;
  m_rect = rect;
  m_events = &events;
  if (!RegisterPopupClass()) return false;
  // Owned by the controls layer: above it, minimised and destroyed with it.
  m_popup.reset(::CreateWindowExW(WS_EX_TOOLWINDOW, kPopupClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                  rect.right - rect.left, rect.bottom - rect.top, dialog->m_hWnd, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr));
  if (!m_popup) return false;
  Follow();
  // The host is a child of the popup, so its rectangle starts at 0,0 instead of at the area's
  // corner.
  const RECT inside{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  m_webview.reset(new (std::nothrow) WebView2PageHost());
  if (!m_webview || !m_webview->Create(m_popup.get(), dialog->m_hWnd, id, WS_CHILD | WS_VISIBLE, inside,
                                       prospect, failedMessage, events)) {
    m_webview.reset();
    m_popup.reset();
    return false;
  }
  m_engine = m_webview.get();
  return true;
}

bool LoginPageArea::Pending() const { return m_webview && !m_webview->Ready(); }

bool LoginPageArea::FallBack() {
  // An area that is ready or already on the system control counts as success, so the caller's loop
  // goes on to the next one.
  if (!Pending()) return true;
  // The pointer is cleared before its host is destroyed, and m_popup must be empty afterwards
  // because Place and Show take it as the sign of WebView2.
  m_engine = nullptr;
  m_webview.reset();
  m_popup.reset();
  if (!CreateSystem(m_dialog, m_id, m_rect, *m_events)) return false;
  if (!m_lastUrl.empty()) m_system->Navigate(m_lastUrl);
  // The new control was created without WS_VISIBLE, so an area already shown would otherwise stay
  // hidden.
  m_system->Show(m_shown);
  return true;
}

void LoginPageArea::Follow() {
  if (!m_popup || !m_dialog) return;
  // A popup is placed in screen coordinates: with the client origin at 300,200, an area at 40,60
  // puts it at 340,260.
  POINT corner{m_rect.left, m_rect.top};
  ::ClientToScreen(m_dialog->m_hWnd, &corner);
  ::SetWindowPos(m_popup.get(), nullptr, corner.x, corner.y, m_rect.right - m_rect.left,
                 m_rect.bottom - m_rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void LoginPageArea::Close() {
  m_engine = nullptr;
  if (m_webview) m_webview->Close();
  if (m_system) m_system->Close();
  m_webview.reset();
  m_popup.reset();
}

void LoginPageArea::Navigate(const GbkText& url) {
  // Kept even without an engine, for FallBack to load.
  m_lastUrl = url;
  if (m_engine) m_engine->Navigate(url);
}

std::u16string LoginPageArea::TopUrl() { return m_engine ? m_engine->TopUrl() : std::u16string(); }

void LoginPageArea::Place(const PageArea& area) {
  m_rect = RECT{area.left, area.top, area.left + area.width, area.top + area.height};
  if (!m_popup) {
    if (m_engine) m_engine->Place(area);
    return;
  }
  Follow();
  if (m_engine) m_engine->Place(PageArea{0, 0, area.width, area.height});
}

void LoginPageArea::Show(bool shown) {
  m_shown = shown;
  // SW_SHOWNA shows the popup without activating it, so the dialog keeps the focus.
  if (m_popup) ::ShowWindow(m_popup.get(), shown ? SW_SHOWNA : SW_HIDE);
  if (m_engine) m_engine->Show(shown);
}

void LoginPageArea::RedrawNow() {
  if (m_engine) m_engine->RedrawNow();
}

bool LoginPageArea::CallFunction(const char* name, const std::vector<GbkText>& args) {
  return m_engine && m_engine->CallFunction(name, args);
}

void LoginPageArea::ClearBrowsingData() {
  if (m_engine) m_engine->ClearBrowsingData();
}
