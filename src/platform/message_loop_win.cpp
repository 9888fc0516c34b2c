#include "platform/message_loop_win.h"

#include "platform/window_win.h"

namespace {

// Child windows lead to their parent, top-level windows to their owner.
// GetParent would mix the two and misses the owner of a window that is
// neither a child nor WS_POPUP.
HWND NextOutward(HWND hwnd) {
  if (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) return ::GetAncestor(hwnd, GA_PARENT);
  return ::GetWindow(hwnd, GW_OWNER);
}

// Guards the walk against a parent/owner cycle.
constexpr int kMaxDepth = 64;

// The window of the input message being handled, or null (the window
// thread only: the loops run there).
HWND g_inputWindow = nullptr;

bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_LBUTTONDOWN ||
         message == WM_LBUTTONUP || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ||
         message == WM_MBUTTONDOWN || message == WM_MBUTTONUP;
}

}  // namespace

bool RoutePreTranslateMessage(MSG* msg) {
  HWND hwnd = msg->hwnd;
  for (int depth = 0; hwnd && depth < kMaxDepth; ++depth) {
    // Taken before the filter runs: a filter may destroy its own window.
    HWND next = NextOutward(hwnd);
    if (Window* window = Window::FromHandle(hwnd)) {
      if (window->PreTranslateMessage(msg)) return true;
    }
    if (next && !::IsWindow(next)) break;
    hwnd = next;
  }
  return false;
}

void HandleQueuedMessage(MSG* msg) {
  // Nested loops: each message names its own input, or none.
  const HWND outer = g_inputWindow;
  g_inputWindow = IsUserInput(msg->message) ? msg->hwnd : nullptr;
  if (!RoutePreTranslateMessage(msg)) {
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
  }
  g_inputWindow = outer;
}

HWND UserInputWindow() { return g_inputWindow; }

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return -1;
    HandleQueuedMessage(&msg);
  }
}
