/*
 * Builds the button layer of the login window from the configured links and carries out its
 * minimise and close commands. OnInitDialog walks the links in order and passes them by type to
 * AddLinkButton or BuildHtmlArea, either of which can end the walk. The id a button gets at
 * creation is what OnCommand later switches on. StartUpdateCheck and BuildHtmlArea are virtual
 * hooks that simply report success here.
 */
#include "login/login_controls_dlg.h"

#include <cstdio>

#include "app/res/resource.h"
#include "config/archive_image.h"
#include "config/launcher_config.h"
#include "platform/message_box.h"
#include "skin/alpha_skin_dialog.h"
#include "skin/skin_button.h"

namespace {

constexpr UINT kLinkButtonIdBase = 200;  // + the link type
constexpr UINT kMinimizeCommand = kLinkButtonIdBase + 2;
constexpr UINT kCloseCommand = kLinkButtonIdBase + 3;

// OK and Cancel, Cancel preselected, above every window.
constexpr UINT kQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

// Link 3 with kind 'd' gives "config/3_d.png"; even the longest int fits the buffer.
std::string LinkImageName(int n, char kind) {
  char name[48];
  std::snprintf(name, sizeof name, "config/%d_%c.png", n, kind);
  return name;
}

}  // namespace

CLoginControlsDlg::CLoginControlsDlg(Window* parent, const LauncherConfig& config)
    : CColorKeyDialog(IDD_LOGIN_CONTROLS, kKeyColor, parent), m_config(config) {}

CLoginControlsDlg::~CLoginControlsDlg() {
  // The buttons' windows go before the dialog's.
  m_buttons.clear();
}

std::string CLoginControlsDlg::CloseCaption(const std::string& initname, const std::string& exePath) {
  if (!initname.empty()) return initname;
  const size_t slash = exePath.find_last_of('\\');
  std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
  // Searched only once the directory is gone, so a dot in a folder name cannot cut the caption:
  // "C:\v1.2\Game" gives "Game".
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

bool CLoginControlsDlg::StartUpdateCheck() { return true; }

bool CLoginControlsDlg::BuildHtmlArea(const LinkEntry&) { return true; }

BOOL CLoginControlsDlg::OnInitDialog() {
  CColorKeyDialog::OnInitDialog();
  if (!StartUpdateCheck()) return TRUE;
  CAlphaSkinDialog* owner = GetOwnerDialog();
  if (!owner) return TRUE;

  // Bytes in the system code page: the A function keeps them as they are.
  const std::string& title = m_config.GetSettings().title;
  ::SetWindowTextA(m_hWnd, title.c_str());
  ::SetWindowTextA(owner->m_hWnd, title.c_str());

  int n = 0;
  for (const LinkEntry& link : m_config.GetLinks()) {
    ++n;
    switch (link.type) {
      case 1:
      case 2:
      case 3:
        // A failure ends the loop but not the dialog: what was built so far stays, and later links
        // are not tried.
        if (!AddLinkButton(link, n)) return TRUE;
        break;
      case 4:
        if (!BuildHtmlArea(link)) return TRUE;
        break;
      default:
        break;
    }
  }
  return TRUE;
}

bool CLoginControlsDlg::AddLinkButton(const LinkEntry& link, int n) {
  DibImage normal;
  // Loaded before the window is made because the picture sets its size: 80 by 24 pixels at (10,
  // 20) gives the rectangle 10, 20, 90, 44.
  if (!LoadArchiveImage(m_config, LinkImageName(n, 'n').c_str(), normal)) return false;
  const RECT rect{link.x, link.y, link.x + normal.GetWidth(), link.y + normal.GetHeight()};
  auto button = std::make_unique<CSkinButton>();
  if (!button->Create("", WS_CHILD | WS_VISIBLE, rect, this, kLinkButtonIdBase + link.type)) return false;
  // From here on the window exists and is kept, with or without pictures.
  CSkinButton& added = *m_buttons.emplace_back(std::move(button));

  DibImage down;
  // A failure here leaves the button without url and link type, though Create has already given it
  // its command id.
  if (!LoadArchiveImage(m_config, LinkImageName(n, 'd').c_str(), down)) return false;
  added.ApplyImages(normal.Detach(), down.Detach(), nullptr);
  added.SetLinkUrl(link.url.c_str());
  added.SetLinkType(static_cast<uint8_t>(link.type));
  return true;
}

BOOL CLoginControlsDlg::OnCommand(WPARAM wParam, LPARAM) {
  // BN_CLICKED is 0, so the id decides the rest; 201, a type 1 button, reaches the default and is
  // reported as unhandled.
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
  // Starts empty so that a failed lookup gives an empty path, not stray bytes.
  char exePath[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, exePath, MAX_PATH);
  const std::string caption = CloseCaption(m_config.GetSettings().initname, exePath);
  if (ShowMessageBoxAnsi(m_hWnd, m_config.GetSettings().closeMsg.c_str(), caption.c_str(), kQuestionStyle) ==
      IDOK) {
    OnOK();
  }
}

BOOL CLoginControlsDlg::PreTranslateMessage(MSG* msg) {
  // Only the key press is tested; the release of these keys still goes to the base class.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CColorKeyDialog::PreTranslateMessage(msg);
}
