#include "login/login_controls_dlg_win.h"

#include <exdispid.h>

#include "res/resource.h"
#include "browser/web_browser_win.h"
#include "browser/web_ui_controller_win.h"
#include "config/archive_image_win.h"
#include "config/launcher_config.h"
#include "login/hand_off.h"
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
// Posted to ourselves by the hand-off: the window closes once the browser's
// event has returned, not from inside it.
constexpr UINT kCloseAfterHandOff = WM_APP + 150;
// Posted by OnInitDialog: the page areas are built once the window is up.
constexpr UINT kBuildHtmlAreas = WM_APP + 151;

// OK and Cancel, Cancel preselected, above every window.
constexpr UINT kQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

}  // namespace

CLoginControlsDlg::CLoginControlsDlg(Window* parent, const LauncherConfig& config)
    : CColorKeyDialog(IDD_LOGIN_CONTROLS, kKeyColor, parent),
      m_config(config),
      m_plan(PlanLoginWindow(config)) {
  m_eventSinkMap.Add(kFirstHtmlAreaId, DISPID_DOCUMENTCOMPLETE, this, &CLoginControlsDlg::OnDocumentComplete);
  m_eventSinkMap.Add(kFirstHtmlAreaId, DISPID_BEFORENAVIGATE2, this, &CLoginControlsDlg::OnBeforeNavigate2);
}

CLoginControlsDlg::~CLoginControlsDlg() {
  // The buttons' windows and then the browsers go before the dialog's.
  m_buttons.clear();
  m_browsers.clear();
}

void CLoginControlsDlg::StartUpdateCheck() {
  if (!m_pUpdateCheck) return;
  m_pUpdateCheck->SetNotifyWindow(m_hWnd);
  // Without a thread there is simply no check this time.
  m_pUpdateCheck->Start();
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
  m_documentCompleteCount = 0;
  CAlphaSkinDialog* owner = GetOwnerDialog();
  if (!owner) return TRUE;
  m_placeholderColor = static_cast<COLORREF>(m_plan.placeholderColor);

  // Bytes in the system code page: the A function keeps them as they are.
  const std::string& title = m_config.GetSettings().title;
  ::SetWindowTextA(m_hWnd, title.c_str());
  ::SetWindowTextA(owner->m_hWnd, title.c_str());

  // A button that cannot be built stops the building here; the areas before
  // it are still made.
  for (const LoginControlPlan& control : m_plan.controls) {
    if (control.kind == LoginControlKind::Button) {
      if (!AddLinkButton(control)) break;
    } else {
      m_pendingAreas.push_back(&control);
      m_htmlArea = AreaRect(control);
    }
  }
  MarkStartup("login controls: built");
  ::PostMessageW(m_hWnd, kBuildHtmlAreas, 0, 0);
  return TRUE;
}

void CLoginControlsDlg::BuildHtmlAreas() {
  StartUpdateCheck();
  MarkStartup("login controls: update check started");
  std::vector<const LoginControlPlan*> pending;
  pending.swap(m_pendingAreas);
  for (const LoginControlPlan* area : pending) {
    if (!AddHtmlArea(*area)) return;
  }
}

bool CLoginControlsDlg::AddLinkButton(const LoginControlPlan& planned) {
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

RECT CLoginControlsDlg::AreaRect(const LoginControlPlan& area) {
  return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

bool CLoginControlsDlg::AddHtmlArea(const LoginControlPlan& area) {
  const RECT rect = AreaRect(area);
  const UINT id = static_cast<UINT>(area.controlId);
  // The first area's page is the one whose hosts may hand over from a frame.
  if (m_browsers.empty()) {
    const GlobalSettings& settings = m_config.GetSettings();
    m_handOffPolicy = HandOffPolicy(area.url, settings.bridgeHosts, settings.handOffHosts);
  }
  CWebBrowserEx& browser = *m_browsers.emplace_back(std::make_unique<CWebBrowserEx>());
  // Hidden until the first document of the first browser is complete.
  if (!browser.Create("", WS_CHILD, rect, this, id)) return false;
  browser.Navigate("about:blank");
  // No 3-D border, no scroll bars.
  browser.AttachUIController(FALSE);
  browser.Navigate(area.url.c_str());
  MarkStartup("login controls: html area");
  return true;
}

void CLoginControlsDlg::OnDocumentComplete(IDispatch*, VARIANT*) {
  if (++m_documentCompleteCount != 1) return;
  m_bPageShown = true;
  for (const auto& browser : m_browsers) {
    if (browser->m_hWnd) browser->ShowWindow(SW_SHOW);
  }
  // The placeholder is no longer painted.
  ::InvalidateRect(m_hWnd, &m_htmlArea, TRUE);
}

bool CLoginControlsDlg::MayHandOver(IDispatch* source) const {
  if (!source || m_browsers.empty()) return false;
  ComPtr<IUnknown> sourceIdentity;
  ComPtr<IUnknown> topIdentity;
  IUnknown* top = m_browsers.front()->GetControlUnknown();
  if (FAILED(source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(sourceIdentity.addressof())))) {
    return false;
  }
  if (top &&
      SUCCEEDED(top->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(topIdentity.addressof()))) &&
      topIdentity.get() == sourceIdentity.get()) {
    return true;
  }
  // A frame: its own document, the one it shows before it navigates.
  ComPtr<IWebBrowser2> frame;
  ComPtr<IDispatch> document;
  if (FAILED(source->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(frame.addressof()))) ||
      !frame || FAILED(frame->get_Document(document.addressof())) || !document) {
    return false;
  }
  const std::wstring url = DocumentUrlOf(document.get());
  return m_handOffPolicy.AllowsFrameDocument(
      AsciiUrl(std::u16string_view(reinterpret_cast<const char16_t*>(url.data()), url.size())));
}

void CLoginControlsDlg::OnBeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                                          VARIANT*, VARIANT_BOOL* cancel) {
  if (m_bHandedOff || !url || V_VT(url) != VT_BSTR) return;
  const BSTR wide = V_BSTR(url);
  const std::string converted =
      WideToAnsi(wide ? std::wstring_view(wide, ::SysStringLen(wide)) : std::wstring_view());
  std::string gameUrl;
  if (!HandOffGameUrl(converted, m_config.GetGameHeader(), gameUrl)) return;
  if (!m_handOffPolicy.AllowsGame(gameUrl)) {
    // A game the operator does not allow: the marker is no page to show
    // either, so the login page stays as it is.
    if (cancel) *cancel = VARIANT_TRUE;
    return;
  }
  // A frame's navigation (an ad, a widget of another host) goes on as any
  // other: it loads in the frame.
  if (!MayHandOver(frame)) return;
  m_bHandedOff = true;
  if (m_gameUrlReceiver) m_gameUrlReceiver(gameUrl);
  // The navigation goes on; the window closes when the event has returned.
  ::PostMessageW(m_hWnd, kCloseAfterHandOff, 0, 0);
}

void CLoginControlsDlg::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint erases with the key colour first; the placeholder goes on top.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (!m_bPageShown && dc) {
    const unique_hbrush brush(::CreateSolidBrush(m_placeholderColor));
    if (brush) ::FillRect(dc, &m_htmlArea, brush.get());
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CLoginControlsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case kBuildHtmlAreas:
      BuildHtmlAreas();
      return 0;
    case kCloseAfterHandOff:
      OnOK();
      return 0;
    case WM_UPDATE_READY:
      // The update replaces this build as soon as the application ends:
      // the login window closes for it, unless it is already handing over
      // to the game window (the update then waits until that is closed).
      if (!m_bHandedOff && wParam == reinterpret_cast<WPARAM>(m_pUpdateCheck)) OnOK();
      return 0;
    default:
      return CColorKeyDialog::WindowProc(message, wParam, lParam);
  }
}

BOOL CLoginControlsDlg::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case kMinimizeCommand:
      OnMinimizeCommand();
      return TRUE;
    case kCloseCommand:
      OnCloseCommand();
      return TRUE;
    default:
      return FALSE;
  }
}

void CLoginControlsDlg::OnMinimizeCommand() {
  ShowWindow(SW_MINIMIZE);
  if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::ShowWindow(owner, SW_MINIMIZE);
}

void CLoginControlsDlg::OnCloseCommand() {
  // A backslash or full stop inside a double-byte character separates nothing.
  const std::string caption = ProgramName(m_config.GetSettings().initname, ExecutableFileName());
  if (ShowMessageBoxAnsi(m_hWnd, m_config.GetSettings().closeMsg.c_str(), caption.c_str(), kQuestionStyle) ==
      IDOK) {
    OnOK();
  }
}

BOOL CLoginControlsDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CColorKeyDialog::PreTranslateMessage(msg);
}
