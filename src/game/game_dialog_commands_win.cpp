// CGameDialog's side of the commands: command ids and function keys into the
// controller, the settings menu under its button, the questions, starting a
// new instance. What each command does is GameController's.
#include "game/game_dialog_win.h"

#include "config/launcher_config.h"
#include "game/game_frame.h"
#include "platform/executable_win.h"
#include "platform/message_box_win.h"

GbkText CGameDialog::ExecutableName() const { return GbkText(::ExecutableFileName()); }

bool CGameDialog::Ask(const GbkText& text, const GbkText& caption) {
  return ShowMessageBoxAnsi(m_hWnd, text.c_str(), caption.c_str(),
                            MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL) == IDOK;
}

void CGameDialog::OnOK() { OnCancel(); }

void CGameDialog::OnCancel() {
  if (m_controller)
    m_controller->AskAndClose();
  else
    EndDialog(IDCANCEL);  // a window that could not even be built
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

void CGameDialog::SetButtonLink(size_t buttonIndex, const GbkText& url) {
  if (buttonIndex < m_buttons.size()) m_buttons[buttonIndex]->SetLinkUrl(url.c_str());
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
  for (const MenuItem& item : m_menuItems)
    ::AppendMenuA(menu.get(), MF_STRING, static_cast<UINT_PTR>(static_cast<uint16_t>(item.commandId)),
                  item.text.c_str());
  ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, r.bottom + 1, 0, m_hWnd,
                   nullptr);
}

BOOL CGameDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // IDOK and IDCANCEL go through OnOK and OnCancel, which both ask.
  if (id == IDOK || id == IDCANCEL) return Dialog::OnCommand(wParam, lParam);
  const WORD code = HIWORD(wParam);
  if (code != BN_CLICKED && code != 1) return Dialog::OnCommand(wParam, lParam);
  if (m_controller && m_controller->OnCommand(id)) return TRUE;
  return Dialog::OnCommand(wParam, lParam);
}

BOOL CGameDialog::PreTranslateMessage(MSG* msg) {
  const bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
  if (ours && msg->message == WM_KEYDOWN) {
    const uint32_t key = static_cast<uint32_t>(msg->wParam);
    switch (RouteKeyDown(key)) {
      case KeyRoute::Dispatch:
        return FALSE;  // straight to its window: Enter and Esc never close the dialog
      case KeyRoute::FunctionKey:
        if (m_controller) m_controller->OnFunctionKey(FunctionKey{static_cast<int>(key - kVkF1) + 1});
        return TRUE;  // bound or not, the page never sees a function key
      case KeyRoute::DialogKeys:
        break;
    }
  }
  if (ours && msg->message == WM_LBUTTONDBLCLK &&
      IsTitleBandDoubleClick(ReadPlacement().normalPosition.top, msg->pt.y, m_frame.TitleBandHeight(),
                             m_states.IsFullScreen())) {
    if (m_states.IsMaximized())
      RestoreNormalSize();
    else
      MaximizeToWorkArea();
    return TRUE;
  }
  return Dialog::PreTranslateMessage(msg);
}
