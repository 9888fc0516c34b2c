// Window: the C++ side of one HWND.
//
// All our windows share one window procedure. It finds the object from the
// HWND (a window property, which also works for windows of system classes
// that keep GWLP_USERDATA for themselves) and calls the virtual WindowProc;
// what a derived class does not handle goes to Default(), which is the
// window's original procedure (DefWindowProcW for our own class, the class
// procedure of a subclassed control, the dialog manager for dialogs).
//
// Attachment happens before the first message: creation arms a WH_CBT hook
// on the creating thread that attaches the object at HCBT_CREATEWND, so the
// object sees WM_GETMINMAXINFO, WM_NCCREATE and WM_CREATE, also for dialogs
// created by the dialog manager and for controls of system classes.
//
// Lifetime: WM_NCDESTROY detaches the object (m_hWnd becomes null), then
// PostNcDestroy runs; after that the framework never touches the object, so
// PostNcDestroy may delete it. Destroying the object while its window exists
// first detaches it (no message reaches a half-destroyed object) and then
// destroys the window. A derived class whose members are attached to child
// windows should call DestroyWindow in its own destructor, while those
// members are still alive.
#pragma once

#include <windows.h>

class Window {
 public:
  Window() noexcept = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The object attached to hwnd, or null for windows that are not ours
  // (other processes, plain controls, destroyed handles).
  static Window* FromHandle(HWND hwnd);

  // className null: the framework's own class (CS_DBLCLKS, arrow cursor,
  // window-colour background). Any other class, system ones included, is
  // subclassed at creation. menuOrId: a menu for top-level windows, the
  // control id (ControlId()) for child windows.
  bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menuOrId);

  // Adopts an existing window of this process (e.g. a control of a dialog
  // template): its messages reach WindowProc from now on. Fails when this
  // object already has a window or the window already has an object.
  bool Attach(HWND hwnd);
  // Gives the window back to its original procedure; returns it.
  HWND Detach();

  // The object may be gone when this returns (PostNcDestroy).
  bool DestroyWindow();

  // Offered each queued message aimed at this window or at a window inside
  // it or owned by it, before dispatch (see RoutePreTranslateMessage). TRUE
  // consumes the message.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // Thin wrappers. SendMessage and PostMessage are also the names of the
  // A/W macros of <windows.h>; every file sees the same expansion, and the
  // bodies call the W functions explicitly.
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
  BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect); }
  BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  // Style changes do not redraw the frame; callers that need it follow up
  // with SetWindowPos(SWP_FRAMECHANGED) or a move.
  void ModifyStyle(DWORD remove, DWORD add);
  void ModifyStyleEx(DWORD remove, DWORD add);

  HWND m_hWnd = nullptr;

 protected:
  // The handler. Derived classes switch on the message and pass what they
  // do not handle to their base class's WindowProc (which ends in Default).
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Default processing of the message WindowProc is handling right now.
  LRESULT Default();
  // Default processing of an explicitly given message.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs when the window has just been attached (during creation: before its
  // first message), e.g. to adjust the style of an adopted control.
  virtual void PreSubclassWindow() {}
  // Runs after WM_NCDESTROY, with m_hWnd already null.
  virtual void PostNcDestroy() {}
  // A notification about a control that its parent hands back to the
  // control's own object, so that the control can serve itself whatever
  // its parent is: WM_DRAWITEM of owner-drawn controls. Return true when
  // handled, with the message's result in *result; otherwise the parent's
  // default processing runs.
  virtual bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Arms attachment of the next window this thread creates to `window`,
  // for as long as the scope lives. For creation functions other than
  // CreateEx (the dialog manager).
  class CreationHook {
   public:
    explicit CreationHook(Window* window);
    ~CreationHook();
    CreationHook(const CreationHook&) = delete;
    CreationHook& operator=(const CreationHook&) = delete;
    bool armed() const { return m_hook != nullptr; }

   private:
    HHOOK m_hook;
    Window* m_previous;
  };

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CbtHookProc(int code, WPARAM wParam, LPARAM lParam);
  bool AttachHandle(HWND hwnd);
  static bool RegisterDefaultClass();

  WNDPROC m_pfnSuper = nullptr;  // original procedure; null: DefWindowProcW
};

inline HMENU ControlId(UINT id) { return reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)); }
