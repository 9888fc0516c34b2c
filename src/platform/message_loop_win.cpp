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

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return -1;
    if (!RoutePreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}
