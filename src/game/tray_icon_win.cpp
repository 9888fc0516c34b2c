// The boss key and the notification-area icon of the game window.
#include "game/game_dialog_win.h"

#include "config/launcher_config.h"
#include "platform/text_win.h"

void TrayIcon::Show(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::string& tip) {
  m_data = NOTIFYICONDATAA{};
  m_data.cbSize = sizeof m_data;
  m_data.hWnd = owner;
  m_data.uID = id;
  m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_data.uCallbackMessage = callbackMessage;
  m_data.hIcon = icon;
  // Never ending in half a character of the system's code page.
  const std::string cut = CutText(tip, sizeof m_data.szTip - 1, &IsSystemLeadByte);
  memcpy(m_data.szTip, cut.data(), cut.size());
  ::Shell_NotifyIconA(NIM_ADD, &m_data);
  m_shown = true;
}

void TrayIcon::Remove() {
  if (!m_shown) return;
  ::Shell_NotifyIconA(NIM_DELETE, &m_data);
  m_shown = false;
}

void CGameDialog::HideToTray() {
  m_trayIcon.Show(m_hWnd, kTrayIconId, kTrayCallbackMessage, m_hIcon, m_config.GetSettings().notifyTitle);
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
      m_trayIcon.Remove();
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
