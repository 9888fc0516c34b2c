// The boss key and the notification-area icon of the game window.
#include "game/game_dialog_win.h"

#include <shellapi.h>

#include "config/launcher_config.h"

namespace {

// One icon record for the whole program, as there is one game window.
NOTIFYICONDATAA g_trayIcon;

// At most `limit` bytes of a system-code-page text, never cutting a
// double-byte character in two.
std::string CutAnsi(const std::string& text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = ::IsDBCSLeadByte(static_cast<BYTE>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return text.substr(0, end);
}

}  // namespace

void CGameDialog::HideToTray() {
  g_trayIcon = NOTIFYICONDATAA{};
  g_trayIcon.cbSize = sizeof g_trayIcon;
  g_trayIcon.hWnd = m_hWnd;
  g_trayIcon.uID = kTrayIconId;
  g_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  g_trayIcon.uCallbackMessage = kTrayCallbackMessage;
  g_trayIcon.hIcon = m_hIcon;
  const std::string tip = CutAnsi(m_config.GetSettings().notityTitle, 63);
  memcpy(g_trayIcon.szTip, tip.data(), tip.size());
  // Fails quietly while the icon is still there (boss key pressed again).
  ::Shell_NotifyIconA(NIM_ADD, &g_trayIcon);
  m_bTrayIconShown = true;
  ShowWindow(SW_HIDE);
}

LRESULT CGameDialog::OnTrayCallback(WPARAM iconId, LPARAM mouseMessage) {
  switch (TrayCallbackResponse(static_cast<uint32_t>(iconId), static_cast<uint32_t>(mouseMessage))) {
    case TrayResponse::NotOurs:
      return 1;
    case TrayResponse::ShowWindow:
      ShowWindow(SW_SHOW);
      return 0;
    case TrayResponse::CloseMenu: {
      unique_hmenu menu(::CreatePopupMenu());
      UINT chosen = 0;
      if (menu) {
        ::AppendMenuA(menu.get(), MF_STRING, IDCANCEL, m_config.GetSettings().notifyCloseTitle.c_str());
        POINT at{};
        ::GetCursorPos(&at);
        // Without the foreground the menu would not close when the user
        // clicks elsewhere.
        ::SetForegroundWindow(m_hWnd);
        chosen = static_cast<UINT>(
            ::TrackPopupMenu(menu.get(), TPM_LEFTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
      }
      ::Shell_NotifyIconA(NIM_DELETE, &g_trayIcon);
      m_bTrayIconShown = false;
      if (chosen == IDCANCEL)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);  // the close question, after this returns
      else if (!::IsWindowVisible(m_hWnd))
        ShowWindow(SW_SHOW);  // a hidden window with no icon would be lost to the player
      return 0;
    }
    case TrayResponse::Nothing:
      return 0;
  }
  return 0;
}
