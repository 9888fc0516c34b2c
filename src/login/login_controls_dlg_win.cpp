#include "login/login_controls_dlg_win.h"

#include "browser/webview2_engine_win.h"
#include "config/archive_image_win.h"
#include "config/launcher_config.h"
#include "login/login_page_area_win.h"
#include "platform/executable.h"
#include "platform/message_box_win.h"
#include "platform/startup_timeline.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"
#include "res/resource.h"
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
// Posted by a WebView2 page area whose engine could not be created, and the
// time limit's timer: every area not ready yet falls back.
constexpr UINT kWebView2Failed = WM_APP + 152;
constexpr UINT_PTR kWebView2TimerId = 24;
constexpr UINT kWebView2TimeLimitMs = 15000;

// OK and Cancel, Cancel preselected, above every window.
constexpr UINT kQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

RECT AreaRect(const LoginControlPlan& area) {
  return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

}  // namespace

CLoginControlsDlg::CLoginControlsDlg(Window* parent, const LauncherConfig& config)
    : CColorKeyDialog(IDD_LOGIN_CONTROLS, kKeyColor, parent),
      m_config(config),
      m_controller(config, *this, LoginUrlForm::AsWritten, ExecutableFileName()) {}

CLoginControlsDlg::~CLoginControlsDlg() {
  // The buttons' windows and then the pages' controls go before the
  // dialog's; no page event reaches the controller from here on.
  m_buttons.clear();
  for (const auto& page : m_pages) page->Close();
  m_pages.clear();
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

void CLoginControlsDlg::SetTitle(const GbkText& title) {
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

PageHost* CLoginControlsDlg::AddPageArea(const LoginControlPlan& area, PageHostEvents& events) {
  // One engine for every area of the run. When the operator asked for
  // WebView2 and it cannot be had, the player has been told; the window ends.
  const EngineSetting setting = EngineSettingOf(m_config.GetSettings().engine);
  const PageEngine engine = ChoosePageEngine(setting, m_hWnd);
  if (engine == PageEngine::None) {
    ::PostMessageW(m_hWnd, kCloseAfterEvent, 0, 0);
    return nullptr;
  }
  LoginPageArea& page = *m_pages.emplace_back(std::make_unique<LoginPageArea>());
  const UINT id = static_cast<UINT>(area.controlId);
  // Hidden until the first document of the first area is complete.
  bool made = engine == PageEngine::WebView2 &&
              page.CreateWebView2(this, id, AreaRect(area), FindWebView2(setting), kWebView2Failed, events);
  if (made) {
    ::SetTimer(m_hWnd, kWebView2TimerId, kWebView2TimeLimitMs, nullptr);
  } else if (engine == PageEngine::WebView2 && setting == EngineSetting::WebView2) {
    ::PostMessageW(m_hWnd, kWebView2Failed, TRUE, 0);
    return nullptr;
  } else {
    made = page.CreateSystem(this, id, AreaRect(area), events);
  }
  if (!made) return nullptr;
  MarkStartup("login controls: html area");
  return &page;
}

// Posted by an area's WebView2 host, or the time limit: each area not ready
// yet takes the system control (engine=auto); with engine=webview2 the
// player is told and the window ends.
// notStarted: an area's creation could not even begin.
void CLoginControlsDlg::OnWebView2Failed(bool notStarted) {
  ::KillTimer(m_hWnd, kWebView2TimerId);
  bool pending = notStarted;
  for (const auto& page : m_pages) pending = pending || page->Pending();
  if (!pending) return;
  if (EngineSettingOf(m_config.GetSettings().engine) == EngineSetting::WebView2) {
    for (const auto& page : m_pages) page->Close();
    ShowMessageBox(m_hWnd, DecideEngine(EngineSetting::WebView2, WebView2Outcome::NoEnvironment).message,
                   u8"启动失败", MB_OK | MB_ICONERROR);
    m_controller.OnCloseRequested();
    return;
  }
  for (const auto& page : m_pages)
    if (!page->FallBack()) break;
}

void CLoginControlsDlg::PageAreasShown(const LoginControlPlan* placeholder) {
  if (!placeholder) return;
  const RECT area = AreaRect(*placeholder);
  ::InvalidateRect(m_hWnd, &area, TRUE);
}

GbkText CLoginControlsDlg::PageAddress(const std::u16string& url) {
  return GbkText(WideToAnsi(std::wstring_view(reinterpret_cast<const wchar_t*>(url.data()), url.size())));
}

void CLoginControlsDlg::HandOver(const GbkText& gameUrl) {
  if (m_gameUrlReceiver) m_gameUrlReceiver(gameUrl.bytes);
}

void CLoginControlsDlg::Close() {
  if (m_controller.InPageEvent()) {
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
    case kWebView2Failed:
      OnWebView2Failed(wParam == TRUE);
      return 0;
    case WM_TIMER:
      if (wParam != kWebView2TimerId) break;
      OnWebView2Failed(false);
      return 0;
    case WM_MOVE:
      for (const auto& page : m_pages) page->Follow();
      break;
    case WM_UPDATE_READY:
      if (wParam == reinterpret_cast<WPARAM>(m_pUpdateCheck)) m_controller.OnUpdateReady();
      return 0;
    default:
      break;
  }
  return CColorKeyDialog::WindowProc(message, wParam, lParam);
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
