#include "platform/dialog_win.h"

#include "platform/activex_site_win.h"

#include "platform/message_loop_win.h"

INT_PTR CALLBACK Dialog::NullDialogProc(HWND, UINT, WPARAM, LPARAM) {
  // Everything is handled in WindowProc, ahead of the dialog manager.
  return FALSE;
}

bool Dialog::CreateFromTemplate(UINT templateId, HWND parent) {
  if (m_hWnd) return false;
  CreationHook hook(this);
  if (!hook.armed()) return false;
  return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent,
                              &Dialog::NullDialogProc, 0) != nullptr;
}

bool Dialog::Create(UINT templateId, Window* parent) {
  if (m_hWnd) return false;
  m_templateId = templateId;
  m_parent = parent;
  m_modal = false;
  return CreateFromTemplate(templateId, ResolveParent());
}

INT_PTR Dialog::DoModal() {
  if (m_hWnd) return -1;
  m_modal = true;
  m_endModal = false;
  m_modalResult = -1;
  if (!CreateFromTemplate(m_templateId, ResolveParent())) {
    m_modal = false;
    return -1;
  }
  const HWND hwnd = m_hWnd;

  // Disabled after creation: only then is the real owner known (the parent's
  // top-level window, or none for a child dialog).
  const HWND owner = ::GetWindow(hwnd, GW_OWNER);
  const bool disabledOwner = owner && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);

  if (!m_endModal && !::IsWindowVisible(hwnd)) ::ShowWindow(hwnd, SW_SHOWNORMAL);

  while (!m_endModal && ::IsWindow(hwnd)) {
    MSG msg;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // Not ours to take: the loops outside this one must end too.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    HandleQueuedMessage(&msg);
  }

  const INT_PTR result = m_endModal ? m_modalResult : -1;
  m_modal = false;
  m_endModal = false;
  // The owner must be enabled before the dialog goes, or the system
  // activates some other window in its place.
  if (disabledOwner) ::EnableWindow(owner, TRUE);
  // PostNcDestroy runs inside; nothing of the object is used afterwards.
  if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
  return result;
}

void Dialog::EndDialog(int result) {
  if (m_modal) {
    m_modalResult = result;
    m_endModal = true;
    // Wakes the loop when this is called outside a dispatched message.
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
  } else if (m_hWnd) {
    ::DestroyWindow(m_hWnd);
  }
}

BOOL Dialog::PreTranslateMessage(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hWnd) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  // A hosted control (the web browser) gets its accelerators after the
  // derived dialog's own filter has seen the key and before the dialog
  // manager turns Enter and Esc into commands.
  if (TranslateControlAccelerator(msg)) return TRUE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

void Dialog::OnOK() { EndDialog(IDOK); }
void Dialog::OnCancel() { EndDialog(IDCANCEL); }

int Dialog::OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
BOOL Dialog::OnInitDialog() { return TRUE; }
BOOL Dialog::OnCommand(WPARAM, LPARAM) { return FALSE; }

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_INITDIALOG:
      // The result goes back to the dialog manager, which sets the default
      // focus when it is TRUE.
      return OnInitDialog();
    case WM_COMMAND: {
      if (OnCommand(wParam, lParam)) return 0;
      // Code 0 is a button click or a menu command, 1 an accelerator; other
      // notifications from a control that happens to have id IDOK are not.
      if (HIWORD(wParam) <= 1) {
        if (LOWORD(wParam) == IDOK) {
          OnOK();
          return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          OnCancel();
          return 0;
        }
      }
      break;
    }
    case WM_CLOSE:
      // Handled here rather than by the dialog manager, which would post an
      // IDCANCEL command and end the dialog one message later.
      OnCancel();
      return 0;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}
