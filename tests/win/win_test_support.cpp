/*
 * Runs a bounded message loop for the tests and answers message boxes from a thread timer. While a
 * box is open its own loop dispatches the timer, whose callback finds the box through s_active,
 * stores its texts and posts the button press. All of this happens on the thread that created the
 * answerer, so nothing is locked.
 */
#include "win_test_support.h"

#include "platform/message_loop_win.h"
#include "platform/window_win.h"

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps past zero.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message is posted again so that an outer loop still gets it after this one has
        // stopped.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return done();
      }
      if (!RoutePreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } else {
      // Sleeps until new input arrives or the remaining time is over; then done() and the clock
      // are checked again.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
  }
  return true;
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

MessageBoxAnswerer* MessageBoxAnswerer::s_active = nullptr;

MessageBoxAnswerer::MessageBoxAnswerer(int answer) : m_answer(answer) {
  s_active = this;
  m_timer = SetTimer(nullptr, 0, 20, &MessageBoxAnswerer::OnTimer);
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  if (m_timer) KillTimer(nullptr, m_timer);
  if (s_active == this) s_active = nullptr;
}

namespace {

// Returning TRUE goes on to the next window, FALSE stops with the box stored through param.
// Framework dialogs share the class #32770 and are skipped because they have a Window object.
BOOL CALLBACK FindMessageBox(HWND hwnd, LPARAM param) {
  wchar_t cls[16] = L"";
  GetClassNameW(hwnd, cls, 16);
  if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(hwnd) || Window::FromHandle(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[512] = L"";
  GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

}  // namespace

void CALLBACK MessageBoxAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  MessageBoxAnswerer* self = s_active;
  if (!self || self->m_answered) return;
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindMessageBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  self->m_caption = TextOf(box);
  self->m_text = TextOf(GetDlgItem(box, 0xFFFF));
  self->m_answered = true;
  KillTimer(nullptr, self->m_timer);
  // Tells the destructor that the timer is already gone.
  self->m_timer = 0;
  // Posted, not sent, so this callback returns before the box handles the press and closes.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(self->m_answer, BN_CLICKED), 0);
}
