#include "platform/window_win.h"

#include <wchar.h>

namespace {

// The object of a window, and (only for a window we had to leave subclassed
// after detaching, see Detach) the procedure to forward to.
const wchar_t kObjectProp[] = L"Launcher.Window";
const wchar_t kSuperProp[] = L"Launcher.WindowSuper";
const wchar_t kDefaultClass[] = L"LauncherWindow";

// The message each active WindowProc call is handling, innermost first, so
// that Default() needs no arguments. Kept on the stack of the window
// procedure rather than in the object: the object may be gone by the time
// the procedure returns.
struct MessageFrame {
  Window* window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  MessageFrame* outer;
};

thread_local MessageFrame* t_frames = nullptr;
// The object waiting for its window (armed by CreationHook).
thread_local Window* t_pending = nullptr;

HANDLE ProcToHandle(WNDPROC proc) { return reinterpret_cast<HANDLE>(proc); }
WNDPROC HandleToProc(HANDLE h) { return reinterpret_cast<WNDPROC>(h); }
WNDPROC CurrentProc(HWND hwnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); }

// The input method window that the system may create on a thread while that
// thread creates its first top-level window: never attach it in place of
// ours.
bool IsImeWindow(HWND hwnd) {
  if (::GetClassLongPtrW(hwnd, GCL_STYLE) & CS_IME) return true;
  wchar_t name[8] = L"";
  return ::GetClassNameW(hwnd, name, 8) > 0 && _wcsicmp(name, L"IME") == 0;
}

}  // namespace

Window::~Window() {
  if (!m_hWnd) return;
  HWND hwnd = Detach();
  if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
}

Window* Window::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  // Properties are readable across processes; a value set by another
  // process is not an address in ours.
  DWORD pid = 0;
  if (!::GetWindowThreadProcessId(hwnd, &pid) || pid != ::GetCurrentProcessId()) return nullptr;
  return static_cast<Window*>(::GetPropW(hwnd, kObjectProp));
}

bool Window::RegisterDefaultClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Window::StaticWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kDefaultClass;
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

bool Window::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menuOrId) {
  if (m_hWnd) return false;
  if (!className) {
    if (!RegisterDefaultClass()) return false;
    className = kDefaultClass;
  }
  CreationHook hook(this);
  if (!hook.armed()) return false;
  // On failure the window may have existed long enough to get WM_NCDESTROY,
  // so PostNcDestroy may have run: `this` is not touched afterwards.
  return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menuOrId,
                           ::GetModuleHandleW(nullptr), nullptr) != nullptr;
}

bool Window::Attach(HWND hwnd) {
  if (m_hWnd || !::IsWindow(hwnd)) return false;
  DWORD pid = 0;
  if (!::GetWindowThreadProcessId(hwnd, &pid) || pid != ::GetCurrentProcessId()) return false;
  if (FromHandle(hwnd)) return false;
  return AttachHandle(hwnd);
}

bool Window::AttachHandle(HWND hwnd) {
  if (!::SetPropW(hwnd, kObjectProp, this)) return false;
  m_hWnd = hwnd;
  WNDPROC current = CurrentProc(hwnd);
  if (current == &Window::StaticWindowProc) {
    // Our own class, or a window detached while someone else's procedure
    // sat on top of ours: the forwarding target (if any) is ours again.
    m_pfnSuper = HandleToProc(::RemovePropW(hwnd, kSuperProp));
  } else {
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::StaticWindowProc)));
  }
  PreSubclassWindow();
  return true;
}

HWND Window::Detach() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return nullptr;
  ::RemovePropW(hwnd, kObjectProp);
  if (m_pfnSuper) {
    if (CurrentProc(hwnd) == &Window::StaticWindowProc) {
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    } else {
      // Another procedure was installed over ours and still calls it: we
      // cannot unhook, so keep forwarding to the original procedure.
      ::SetPropW(hwnd, kSuperProp, ProcToHandle(m_pfnSuper));
    }
  }
  m_pfnSuper = nullptr;
  m_hWnd = nullptr;
  return hwnd;
}

bool Window::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

BOOL Window::PreTranslateMessage(MSG*) { return FALSE; }

void Window::ModifyStyle(DWORD remove, DWORD add) {
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>((GetStyle() & ~remove) | add));
}

void Window::ModifyStyleEx(DWORD remove, DWORD add) {
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>((GetExStyle() & ~remove) | add));
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Menu items have no window of their own to hand the drawing to.
    Window* control = item->CtlType == ODT_MENU ? nullptr : FromHandle(item->hwndItem);
    LRESULT result = 0;
    if (control && control != this && control->OnReflectedMessage(message, wParam, lParam, &result)) {
      return result;
    }
  }
  return DefaultProc(message, wParam, lParam);
}

bool Window::OnReflectedMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

LRESULT Window::Default() {
  for (MessageFrame* f = t_frames; f; f = f->outer) {
    if (f->window == this) return DefaultProc(f->message, f->wParam, f->lParam);
  }
  return 0;
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return 0;
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK Window::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = static_cast<Window*>(::GetPropW(hwnd, kObjectProp));
  if (!window) {
    // A window of our class without object, or one detached while it
    // could not be unhooked.
    WNDPROC super = HandleToProc(::GetPropW(hwnd, kSuperProp));
    if (message == WM_NCDESTROY) ::RemovePropW(hwnd, kSuperProp);
    if (super) return ::CallWindowProcW(super, hwnd, message, wParam, lParam);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  MessageFrame frame{window, message, wParam, lParam, t_frames};
  t_frames = &frame;
  LRESULT result = window->WindowProc(message, wParam, lParam);
  t_frames = frame.outer;

  // Still attached (the property is removed whenever the object lets go of
  // the window, including by its destructor): finish the object's side.
  if (message == WM_NCDESTROY && ::GetPropW(hwnd, kObjectProp) == window) {
    ::RemovePropW(hwnd, kObjectProp);
    ::RemovePropW(hwnd, kSuperProp);
    window->m_pfnSuper = nullptr;
    window->m_hWnd = nullptr;
    window->PostNcDestroy();
  }
  return result;
}

LRESULT CALLBACK Window::CbtHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pending) {
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (!IsImeWindow(hwnd)) {
      Window* window = t_pending;
      t_pending = nullptr;
      window->AttachHandle(hwnd);
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

Window::CreationHook::CreationHook(Window* window)
    : m_hook(::SetWindowsHookExW(WH_CBT, &Window::CbtHookProc, nullptr, ::GetCurrentThreadId())),
      m_previous(t_pending) {
  if (m_hook) t_pending = window;
}

Window::CreationHook::~CreationHook() {
  if (!m_hook) return;
  ::UnhookWindowsHookEx(m_hook);
  t_pending = m_previous;
}
