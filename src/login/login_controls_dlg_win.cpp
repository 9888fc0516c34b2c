#include "login/login_controls_dlg_win.h"

#include <exdispid.h>

#include "res/resource.h"
#include "browser/web_browser_win.h"
#include "config/archive_image_win.h"
#include "config/launcher_config.h"
#include "login/hand_off.h"
#include "platform/message_box_win.h"
#include "platform/startup_timeline.h"
#include "platform/text.h"
#include "platform/unique_win.h"
#include "skin/alpha_skin_dialog_win.h"
#include "skin/skin_button_win.h"
#include "update/update_checker_win.h"
#include "update/update_messages.h"

namespace {

constexpr UINT kLinkButtonIdBase = 200;  // + the link type
constexpr UINT kMinimizeCommand = kLinkButtonIdBase + 2;
constexpr UINT kCloseCommand = kLinkButtonIdBase + 3;
// Posted to ourselves by the hand-off: the window closes once the browser's
// event has returned, not from inside it.
constexpr UINT kCloseAfterHandOff = WM_APP + 150;
// Posted by OnInitDialog: the page areas are built once the window is up.
constexpr UINT kBuildHtmlAreas = WM_APP + 151;

// OK and Cancel, Cancel preselected, above every window.
constexpr UINT kQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

std::string LinkImageName(int n, char kind) {
  // Not snprintf: that would link mingw's whole printf into launcher.exe.
  return "config/" + std::to_string(n) + "_" + kind + ".png";
}

}  // namespace

CLoginControlsDlg::CLoginControlsDlg(Window* parent, const LauncherConfig& config)
    : CColorKeyDialog(IDD_LOGIN_CONTROLS, kKeyColor, parent), m_config(config) {
  m_eventSinkMap.Add(kFirstHtmlAreaId, DISPID_DOCUMENTCOMPLETE, this, &CLoginControlsDlg::OnDocumentComplete);
  m_eventSinkMap.Add(kFirstHtmlAreaId, DISPID_BEFORENAVIGATE2, this, &CLoginControlsDlg::OnBeforeNavigate2);
}

CLoginControlsDlg::~CLoginControlsDlg() {
  // The buttons' windows and then the browsers go before the dialog's.
  m_buttons.clear();
  m_browsers.clear();
}

std::string CLoginControlsDlg::CloseCaption(const std::string& initname, const std::string& exePath) {
  if (!initname.empty()) return initname;
  const size_t slash = exePath.find_last_of('\\');
  std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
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
  m_placeholderColor = static_cast<COLORREF>(m_config.GetSettings().loginCenterColor);

  // Bytes in the system code page: the A function keeps them as they are.
  const std::string& title = m_config.GetSettings().title;
  ::SetWindowTextA(m_hWnd, title.c_str());
  ::SetWindowTextA(owner->m_hWnd, title.c_str());

  // A button that cannot be built stops the building here; the areas before
  // it are still made.
  int n = 0;
  for (const LinkEntry& link : m_config.GetLinks()) {
    ++n;
    if (link.type >= 1 && link.type <= 3 && !AddLinkButton(link, n)) break;
    if (link.type == 4) {
      m_pendingAreas.push_back(&link);
      m_htmlArea = AreaRect(link);
    }
  }
  MarkStartup("login controls: built");
  ::PostMessageW(m_hWnd, kBuildHtmlAreas, 0, 0);
  return TRUE;
}

void CLoginControlsDlg::BuildHtmlAreas() {
  StartUpdateCheck();
  MarkStartup("login controls: update check started");
  std::vector<const LinkEntry*> pending;
  pending.swap(m_pendingAreas);
  for (const LinkEntry* link : pending) {
    if (!AddHtmlArea(*link)) return;
  }
}

bool CLoginControlsDlg::AddLinkButton(const LinkEntry& link, int n) {
  DibImage normal;
  if (!LoadArchiveImage(m_config, LinkImageName(n, 'n').c_str(), normal)) return false;
  const RECT rect{link.x, link.y, link.x + normal.GetWidth(), link.y + normal.GetHeight()};
  auto button = std::make_unique<CSkinButton>();
  if (!button->Create("", WS_CHILD | WS_VISIBLE, rect, this, kLinkButtonIdBase + link.type)) return false;
  // From here on the window exists and is kept, with or without pictures.
  CSkinButton& added = *m_buttons.emplace_back(std::move(button));

  DibImage down;
  if (!LoadArchiveImage(m_config, LinkImageName(n, 'd').c_str(), down)) return false;
  added.ApplyImages(normal.Detach(), down.Detach(), nullptr);
  added.SetLinkUrl(link.url.c_str());
  added.SetLinkType(static_cast<uint8_t>(link.type));
  return true;
}

RECT CLoginControlsDlg::AreaRect(const LinkEntry& link) {
  return RECT{link.x, link.y, link.x + link.width, link.y + link.height};
}

bool CLoginControlsDlg::AddHtmlArea(const LinkEntry& link) {
  const RECT rect = AreaRect(link);
  const UINT id = kFirstHtmlAreaId + static_cast<UINT>(m_browsers.size());
  CWebBrowserEx& browser = *m_browsers.emplace_back(std::make_unique<CWebBrowserEx>());
  // Hidden until the first document of the first browser is complete.
  if (!browser.Create("", WS_CHILD, rect, this, id)) return false;
  browser.Navigate("about:blank");
  // No 3-D border, no scroll bars.
  browser.AttachUIController(FALSE);
  browser.Navigate(link.url.c_str());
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

void CLoginControlsDlg::OnBeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                          VARIANT_BOOL*) {
  if (m_bHandedOff || !url || V_VT(url) != VT_BSTR) return;
  const BSTR wide = V_BSTR(url);
  const std::string converted = WideToAnsi(wide ? std::wstring_view(wide, ::SysStringLen(wide)) : std::wstring_view());
  std::string gameUrl;
  if (!HandOffGameUrl(converted, m_config.GetGameHeader(), gameUrl)) return;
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
  char exePath[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, exePath, MAX_PATH);
  const std::string caption = CloseCaption(m_config.GetSettings().initname, exePath);
  if (ShowMessageBoxAnsi(m_hWnd, m_config.GetSettings().closeMsg.c_str(), caption.c_str(), kQuestionStyle) ==
      IDOK) {
    OnOK();
  }
}

BOOL CLoginControlsDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CColorKeyDialog::PreTranslateMessage(msg);
}
