// CGameDialog's commands: title-bar buttons, the settings menu, function
// keys, the close question on every close path, restart and cache clearing.
#include "game/game_dialog_win.h"

#include <wininet.h>

#include <vector>

#include "config/launcher_config.h"
#include "game/game_frame.h"
#include "platform/executable_win.h"
#include "platform/message_box_win.h"


std::string CGameDialog::CloseQuestionCaption() const {
  return ProgramName(m_config.GetSettings().initname, ExecutableFileName());
}

bool CGameDialog::AskCloseQuestion() {
  const std::string caption = CloseQuestionCaption();
  return ShowMessageBoxAnsi(m_hWnd, m_config.GetSettings().closeMsg.c_str(), caption.c_str(),
                            MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL) == IDOK;
}

void CGameDialog::OnOK() { OnCancel(); }

void CGameDialog::OnCancel() {
  if (AskCloseQuestion()) {
    EndDialog(IDOK);
    return;
  }
  // The close item of the tray menu removed the icon; a window left hidden
  // without it would be lost to the player, so it comes back.
  if (!m_trayIcon.IsShown() && !::IsWindowVisible(m_hWnd)) ShowWindow(SW_SHOW);
}

void CGameDialog::ConfirmAndRestart() {
  if (!AskCloseQuestion()) return;
  RequestRestart();
}

void CGameDialog::RequestRestart() {
  if (m_bRestartRequested) return;
  m_bRestartRequested = true;
  EndDialog(IDOK);
}

void CGameDialog::StartNewInstance() {
  const std::wstring path = ExecutablePathWide();
  if (path.empty()) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
}

void CGameDialog::ConfirmAndClearCache() {
  const GlobalSettings& settings = m_config.GetSettings();
  if (ShowMessageBoxAnsi(m_hWnd, settings.clearFlashMsg.c_str(), settings.clearFlashTitle.c_str(),
                         MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL) == IDOK)
    ClearUrlCache();
}

void CGameDialog::ClearUrlCache() {
  DWORD size = 0;
  if (::FindFirstUrlCacheEntryA(nullptr, nullptr, &size) || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
  std::vector<char> buffer(size);
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  HANDLE find = ::FindFirstUrlCacheEntryA(nullptr, entry, &size);
  if (!find) return;
  ::DeleteUrlCacheEntryA(entry->lpszSourceUrlName);
  for (;;) {
    size = static_cast<DWORD>(buffer.size());
    entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    if (::FindNextUrlCacheEntryA(find, entry, &size)) {
      ::DeleteUrlCacheEntryA(entry->lpszSourceUrlName);
    } else if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      buffer.assign(size, 0);  // the same entry is read again with room for it
    } else {
      break;
    }
  }
  ::FindCloseUrlCache(find);
}

void CGameDialog::ShowSettingsMenu() {
  // Without a settings button there is nowhere to put the menu: a function
  // key bound through such an entry does nothing.
  CSkinButton* anchor = FindButtonByType(kButtonSettings);
  if (!anchor) return;
  RECT r{};
  anchor->GetWindowRect(&r);
  unique_hmenu menu(::CreatePopupMenu());
  if (!menu) return;
  for (const MenuItem& item : BuildSettingsMenu(m_config.GetMenus(), m_config.GetSettings().version))
    ::AppendMenuA(menu.get(), MF_STRING, static_cast<UINT_PTR>(static_cast<uint16_t>(item.commandId)),
                  item.text.c_str());
  ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, r.bottom + 1, 0, m_hWnd,
                   nullptr);
}

void CGameDialog::RunAction(GameAction action) {
  switch (action) {
    case GameAction::None: break;
    case GameAction::Close: OnCancel(); break;
    case GameAction::Maximize: MaximizeToWorkArea(); break;
    case GameAction::Minimize: ShowWindow(SW_MINIMIZE); break;
    case GameAction::HideToTray: HideToTray(); break;
    case GameAction::Restore: RestoreNormalSize(); break;
    case GameAction::SettingsMenu: ShowSettingsMenu(); break;
    case GameAction::Restart: ConfirmAndRestart(); break;
    case GameAction::ClearCache: ConfirmAndClearCache(); break;
    case GameAction::ToggleFullScreen: ToggleFullScreen(); break;
  }
}

BOOL CGameDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // IDOK and IDCANCEL go through OnOK and OnCancel, which both ask.
  if (id == IDOK || id == IDCANCEL) return Dialog::OnCommand(wParam, lParam);
  const WORD code = HIWORD(wParam);
  if (code != BN_CLICKED && code != 1) return Dialog::OnCommand(wParam, lParam);
  const GameAction action = ActionForCommand(id);
  if (action == GameAction::None) return Dialog::OnCommand(wParam, lParam);
  RunAction(action);
  return TRUE;
}

BOOL CGameDialog::PreTranslateMessage(MSG* msg) {
  const bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
  if (ours && msg->message == WM_KEYDOWN) {
    const uint32_t key = static_cast<uint32_t>(msg->wParam);
    switch (RouteKeyDown(key)) {
      case KeyRoute::Dispatch:
        return FALSE;  // straight to its window: Enter and Esc never close the dialog
      case KeyRoute::FunctionKey:
        RunAction(ShortcutAction(m_shortcuts, key));
        return TRUE;  // bound or not, the page never sees a function key
      case KeyRoute::DialogKeys:
        break;
    }
  }
  if (ours && msg->message == WM_LBUTTONDBLCLK &&
      IsTitleBandDoubleClick(ReadPlacement().normalPosition.top, msg->pt.y, m_frame.TitleBandHeight(), m_states.IsFullScreen())) {
    if (m_states.IsMaximized())
      RestoreNormalSize();
    else
      MaximizeToWorkArea();
    return TRUE;
  }
  return Dialog::PreTranslateMessage(msg);
}
