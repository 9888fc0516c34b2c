#include "login/login_controls_dlg_win.h"

#include <exdispid.h>

#include "res/resource.h"
#include "browser/web_browser_win.h"
#include "browser/web_ui_controller_win.h"
#include "config/archive_image_win.h"
#include "config/launcher_config.h"
#include "platform/executable.h"
#include "platform/message_box_win.h"
#include "platform/startup_timeline.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"
#include "skin/alpha_skin_dialog_win.h"
#include "skin/skin_button_win.h"
#include "update/update_checker_win.h"
#include "update/update_messages.h"

namespace {

constexpr UINT kMinimizeCommand = kLinkButtonIdBase + kLinkMinimize;
constexpr UINT kCloseCommand = kLinkButtonIdBase + kLinkClose;
// Posted to ourselves by a close asked for inside a browser's event: the
// window closes once the event has returned, not from inside it.
constexpr UINT kCloseAfterEvent = WM_APP + 150;
// Posted by OnInitDialog: the page areas are built once the window is up.
constexpr UINT kBuildHtmlAreas = WM_APP + 151;

// OK and Cancel, Cancel preselected, above every window.
constexpr UINT kQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

RECT AreaRect(const LoginControlPlan& area) {
  return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

}  // namespace

CLoginControlsDlg::CLoginControlsDlg(Window* parent, const LauncherConfig& config)
    : CColorKeyDialog(IDD_LOGIN_CONTROLS, kKeyColor, parent),
      m_config(config),
      m_controller(config, *this, LoginUrlForm::AsWritten, ExecutableFileName()) {
  m_eventSinkMap.Add(kFirstHtmlAreaId, DISPID_DOCUMENTCOMPLETE, this, &CLoginControlsDlg::OnDocumentComplete);
  m_eventSinkMap.Add(kFirstHtmlAreaId, DISPID_BEFORENAVIGATE2, this, &CLoginControlsDlg::OnBeforeNavigate2);
}

CLoginControlsDlg::~CLoginControlsDlg() {
  // The buttons' windows and then the browsers go before the dialog's.
  m_buttons.clear();
  m_browsers.clear();
}

// The window is shown as soon as its skin and buttons stand; creating the
// browser controls of the page areas (the slowest part of start-up) and
// starting the update check follow from a posted message, right after. The
// areas start hidden anyway and appear only with their first document, and
// the placeholder is painted where the last one will be from the first paint
// on, so the player sees the same window, sooner.
BOOL CLoginControlsDlg::OnInitDialog() {
  MarkStartup("login controls: created");
  CColorKeyDialog::OnInitDialog();
  if (!GetOwnerDialog()) return TRUE;
  m_controller.Build();
  MarkStartup("login controls: built");
  ::PostMessageW(m_hWnd, kBuildHtmlAreas, 0, 0);
  return TRUE;
}

void CLoginControlsDlg::SetTitle(const std::string& title) {
  // Bytes in the system code page: the A function keeps them as they are.
  ::SetWindowTextA(m_hWnd, title.c_str());
  if (CAlphaSkinDialog* owner = GetOwnerDialog()) ::SetWindowTextA(owner->m_hWnd, title.c_str());
}

void CLoginControlsDlg::StartUpdateCheck() {
  if (!m_pUpdateCheck) return;
  m_pUpdateCheck->SetNotifyWindow(m_hWnd);
  // Without a thread there is simply no check this time.
  m_pUpdateCheck->Start();
  MarkStartup("login controls: update check started");
}

bool CLoginControlsDlg::AddButton(const LoginControlPlan& planned) {
  DibImage normal;
  if (!LoadArchiveImage(m_config, SkinEntryName(planned.normalPicture).c_str(), normal)) return false;
  const RECT rect{planned.x, planned.y, planned.x + normal.GetWidth(), planned.y + normal.GetHeight()};
  auto button = std::make_unique<CSkinButton>();
  if (!button->Create("", WS_CHILD | WS_VISIBLE, rect, this, static_cast<UINT>(planned.controlId)))
    return false;
  // From here on the window exists and is kept, with or without pictures.
  CSkinButton& added = *m_buttons.emplace_back(std::move(button));

  DibImage down;
  if (!LoadArchiveImage(m_config, SkinEntryName(planned.pressedPicture).c_str(), down)) return false;
  added.ApplyImages(normal.Detach(), down.Detach(), nullptr);
  added.SetLinkUrl(planned.url.c_str());
  added.SetLinkType(static_cast<uint8_t>(planned.type));
  return true;
}

bool CLoginControlsDlg::AddPageArea(const LoginControlPlan& area) {
  CWebBrowserEx& browser = *m_browsers.emplace_back(std::make_unique<CWebBrowserEx>());
  // Hidden until the first document of the first browser is complete.
  if (!browser.Create("", WS_CHILD, AreaRect(area), this, static_cast<UINT>(area.controlId))) return false;
  browser.Navigate("about:blank");
  // No 3-D border, no scroll bars.
  browser.AttachUIController(FALSE);
  // The hand-off marker is no page, whatever its scheme: this window judges
  // it (OnBeforeNavigate2), not the rule for schemes the control cannot show.
  browser.SetOwnLink(
      [](const std::wstring& url, void* self) {
        return static_cast<CLoginControlsDlg*>(self)->m_controller.IsHandOffMarker(WideToAnsi(url));
      },
      this);
  browser.Navigate(area.url.c_str());
  MarkStartup("login controls: html area");
  return true;
}

void CLoginControlsDlg::OnDocumentComplete(IDispatch*, VARIANT*) {
  // The area to repaint, read before the controller stops painting it.
  const LoginControlPlan* placeholder = m_controller.Placeholder();
  const RECT area = placeholder ? AreaRect(*placeholder) : RECT{0, 0, 0, 0};
  m_controller.OnDocumentComplete();
  if (m_controller.PageShown()) ::InvalidateRect(m_hWnd, &area, TRUE);
}

void CLoginControlsDlg::ShowPageAreas() {
  for (const auto& browser : m_browsers) {
    if (browser->m_hWnd) browser->ShowWindow(SW_SHOW);
  }
}

bool CLoginControlsDlg::IsFirstBrowser(IDispatch* source) const {
  if (!source || m_browsers.empty()) return false;
  ComPtr<IUnknown> sourceIdentity;
  ComPtr<IUnknown> topIdentity;
  IUnknown* top = m_browsers.front()->GetControlUnknown();
  return SUCCEEDED(source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(sourceIdentity.addressof()))) &&
         top && SUCCEEDED(top->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(topIdentity.addressof()))) &&
         topIdentity.get() == sourceIdentity.get();
}

std::string CLoginControlsDlg::FrameDocumentUrl(IDispatch* source) {
  ComPtr<IWebBrowser2> frame;
  ComPtr<IDispatch> document;
  if (!source || FAILED(source->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(frame.addressof()))) ||
      !frame || FAILED(frame->get_Document(document.addressof())) || !document) {
    return std::string();
  }
  const std::wstring url = DocumentUrlOf(document.get());
  return AsciiUrl(std::u16string_view(reinterpret_cast<const char16_t*>(url.data()), url.size()));
}

void CLoginControlsDlg::OnBeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                                          VARIANT*, VARIANT_BOOL* cancel) {
  if (m_controller.HandedOver() || !url || V_VT(url) != VT_BSTR) return;
  const BSTR wide = V_BSTR(url);
  const std::string converted =
      WideToAnsi(wide ? std::wstring_view(wide, ::SysStringLen(wide)) : std::wstring_view());
  const bool topLevel = IsFirstBrowser(frame);
  m_bInBrowserEvent = true;
  const bool allowed =
      m_controller.OnNavigating(converted, topLevel, topLevel ? std::string() : FrameDocumentUrl(frame));
  m_bInBrowserEvent = false;
  if (!allowed && cancel) *cancel = VARIANT_TRUE;
}

void CLoginControlsDlg::HandOver(const std::string& gameUrl) {
  if (m_gameUrlReceiver) m_gameUrlReceiver(gameUrl);
}

void CLoginControlsDlg::Close() {
  if (m_bInBrowserEvent) {
    ::PostMessageW(m_hWnd, kCloseAfterEvent, 0, 0);
  } else {
    OnOK();
  }
}

void CLoginControlsDlg::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint erases with the key colour first; the placeholder goes on top.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  const LoginControlPlan* placeholder = m_controller.Placeholder();
  if (placeholder && dc) {
    const RECT area = AreaRect(*placeholder);
    const unique_hbrush brush(::CreateSolidBrush(static_cast<COLORREF>(m_controller.PlaceholderColor())));
    if (brush) ::FillRect(dc, &area, brush.get());
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CLoginControlsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case kBuildHtmlAreas:
      m_controller.BuildPageAreas();
      return 0;
    case kCloseAfterEvent:
      OnOK();
      return 0;
    case WM_UPDATE_READY:
      if (wParam == reinterpret_cast<WPARAM>(m_pUpdateCheck)) m_controller.OnUpdateReady();
      return 0;
    default:
      return CColorKeyDialog::WindowProc(message, wParam, lParam);
  }
}

BOOL CLoginControlsDlg::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case kMinimizeCommand:
      m_controller.OnMinimizeCommand();
      return TRUE;
    case kCloseCommand:
      m_controller.OnCloseCommand();
      return TRUE;
    default:
      return FALSE;
  }
}

void CLoginControlsDlg::Minimize() {
  ShowWindow(SW_MINIMIZE);
  if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::ShowWindow(owner, SW_MINIMIZE);
}

bool CLoginControlsDlg::AskQuestion(const QuestionText& question) {
  return ShowMessageBoxAnsi(m_hWnd, question.text.c_str(), question.caption.c_str(), kQuestionStyle) == IDOK;
}

BOOL CLoginControlsDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CColorKeyDialog::PreTranslateMessage(msg);
}
