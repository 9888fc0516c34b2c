// The notification-area icon of the game window (the boss key's).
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

bool CGameDialog::ShowTrayIcon(const GbkText& tip) {
  // A failed add is ignored: the window is hidden all the same.
  m_trayIcon.Show(m_hWnd, kTrayIconId, kTrayCallbackMessage, m_icon, tip.bytes);
  return true;
}

LRESULT CGameDialog::OnTrayCallback(WPARAM iconId, LPARAM mouseMessage) {
  if (static_cast<uint32_t>(iconId) != kTrayIconId) return 1;
  if (m_controller) m_controller->OnTrayClick(TrayClickOfMessage(static_cast<uint32_t>(mouseMessage)));
  return 0;
}

void CGameDialog::PopUpTrayMenu(const GbkText& closeItem) {
  unique_hmenu menu(::CreatePopupMenu());
  UINT chosen = 0;
  if (menu) {
    ::AppendMenuA(menu.get(), MF_STRING, IDCANCEL, closeItem.c_str());
    POINT at{};
    ::GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks
    // elsewhere.
    ::SetForegroundWindow(m_hWnd);
    chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu.get(), TPM_LEFTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
  }
  // The answer (and the close question it may lead to) after the tray's
  // callback has returned.
  PostMessage(kTrayMenuClosedMessage, chosen == IDCANCEL ? 1 : 0, 0);
}
