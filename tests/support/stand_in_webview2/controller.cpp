/*
 * Puts a child window under the host's window and ties it to a WebView and to the host's handlers.
 * Create builds the web view before the window, whose procedure finds the controller through the
 * window's user data. Painting and key presses arrive as window messages, while the host's calls
 * act on the same window and are logged. A non-null m_window is the sign of an open controller:
 * once WM_DESTROY or Close has cleared it, the calls that need the window answer Closed().
 */
#include "controller.h"

#include "args.h"

namespace stand_in_webview2 {

namespace {

HINSTANCE ThisModule() {
  HINSTANCE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
         std::to_wstring(r.bottom);
}

// Window handles carry only 32 significant bits, even in a 64-bit process, so the narrowing cast
// loses nothing.
std::wstring HwndText(HWND hwnd) { return Hex(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(hwnd))); }

}  // namespace

// The caller owns the single reference the new object starts with.
Controller* Controller::Create(HWND parent, std::shared_ptr<const Scenario> scenario,
                               ICoreWebView2Profile* profile) {
  const HINSTANCE module = ThisModule();
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);  // already registered by an earlier controller: fine

  auto* controller = new Controller;
  controller->m_parent = parent;
  controller->m_webView = Ref<WebView>::Adopt(new WebView(std::move(scenario), profile));
  // The window starts with no size and shows nothing until put_Bounds gives it one. The controller
  // travels as the creation parameter to WM_NCCREATE.
  controller->m_window =
      CreateWindowExW(0, kWindowClass, L"Stand-in WebView2", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                      0, parent, nullptr, module, controller);
  if (!controller->m_window) {
    controller->m_webView->Close();
    // Drops the only reference, which deletes the controller; m_window is null, so the destructor
    // has no window to destroy.
    controller->Release();
    return nullptr;
  }
  const HWND window = controller->m_window;
  // The callback captures the plain window handle and not a reference, so it cannot keep the
  // controller alive.
  controller->m_webView->OnCommit([window] { InvalidateRect(window, nullptr, TRUE); });
  return controller;
}

// DestroyWindow sends WM_DESTROY before it returns, and OnMessage handles it while the members
// still exist.
Controller::~Controller() {
  if (m_window) DestroyWindow(m_window);
}

LRESULT CALLBACK Controller::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Controller*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Until CreateWindowExW returns, m_window is still null, so the messages sent during creation
  // get the default handling. The same holds for those that follow WM_DESTROY, when the user data
  // is 0.
  if (!self || self->m_window != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

LRESULT Controller::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Key messages go to the window with the focus, so a click must take it before OnKey can see
      // any.
      SetFocus(m_window);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // The system keys do not go on to DefWindowProcW, so its own Alt key handling, such as
      // opening a menu, does not happen here.
      OnKey(message, wParam, lParam);
      return 0;
    case WM_DESTROY:
      // Detaches the object from the window. This also covers a window destroyed along with its
      // parent, without a call to Close.
      SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
      m_window = nullptr;
      return 0;
    default:
      return DefWindowProcW(m_window, message, wParam, lParam);
  }
}

void Controller::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_window, &ps);
  RECT client;
  GetClientRect(m_window, &client);
  // RGB leaves out the alpha, so a transparent background paints the same colour as an opaque one.
  HBRUSH brush = CreateSolidBrush(RGB(m_background.R, m_background.G, m_background.B));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  const std::wstring text = L"Stand-in WebView2\n" + m_webView->Source();
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_LEFT | DT_TOP | DT_NOPREFIX);
  EndPaint(m_window, &ps);
}

// Raises the key to the host synchronously, then logs what became of it. F5 (0x74) pressed and
// left unhandled gives "key 0x00000074 down page".
void Controller::OnKey(UINT message, WPARAM key, LPARAM lParam) {
  COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
  const wchar_t* name = L"down";
  if (message == WM_KEYUP) kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, name = L"up";
  if (message == WM_SYSKEYDOWN) kind = COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, name = L"sysdown";
  if (message == WM_SYSKEYUP) kind = COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP, name = L"sysup";
  // A handler may close the controller or release the host's last reference; this one keeps the
  // object alive until the method ends.
  Ref<Controller> self(this);
  auto args = Ref<AcceleratorKeyArgs>::Adopt(new AcceleratorKeyArgs(kind, static_cast<UINT>(key), lParam));
  m_acceleratorKeyPressed.Raise(static_cast<ICoreWebView2Controller*>(this), args.get());
  Log(L"key " + Hex(static_cast<unsigned long>(key)) + L" " + name +
      (args->Handled() ? L" handled" : L" page"));
}

HRESULT Controller::get_IsVisible(BOOL* visible) {
  Log(L"Controller.get_IsVisible");
  if (!visible) return E_POINTER;
  *visible = m_visible ? TRUE : FALSE;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  Log(std::wstring(L"Controller.put_IsVisible ") + (visible ? L"1" : L"0"));
  if (!m_window) return Closed();
  m_visible = visible != FALSE;
  // SW_SHOWNA shows the window without activating it, so the focus stays where it was.
  ShowWindow(m_window, m_visible ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  Log(L"Controller.get_Bounds");
  if (!bounds) return E_POINTER;
  *bounds = m_bounds;
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  Log(L"Controller.put_Bounds " + RectText(bounds));
  if (!m_window) return Closed();
  m_bounds = bounds;
  // RECT holds edges and MoveWindow wants a size: left 10 and right 110 give a width of 100.
  MoveWindow(m_window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
  return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* factor) {
  Log(L"Controller.get_ZoomFactor");
  if (!factor) return E_POINTER;
  *factor = m_zoom;
  return S_OK;
}

HRESULT Controller::put_ZoomFactor(double factor) {
  Log(L"Controller.put_ZoomFactor " + std::to_wstring(factor));
  if (factor <= 0) return E_INVALIDARG;
  m_zoom = factor;
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  Log(L"Controller.MoveFocus " + std::to_wstring(static_cast<int>(reason)));
  if (!m_window) return Closed();
  SetFocus(m_window);
  return S_OK;
}

HRESULT Controller::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                              EventRegistrationToken* token) {
  Log(L"Controller.add_AcceleratorKeyPressed");
  // Close has already emptied the list, so a handler added later would be held with nothing left
  // to clear it.
  return m_window ? m_acceleratorKeyPressed.Add(handler, token) : Closed();
}

HRESULT Controller::remove_AcceleratorKeyPressed(EventRegistrationToken token) {
  Log(L"Controller.remove_AcceleratorKeyPressed");
  return m_acceleratorKeyPressed.Remove(token);
}

HRESULT Controller::get_ParentWindow(HWND* parent) {
  Log(L"Controller.get_ParentWindow");
  if (!parent) return E_POINTER;
  *parent = m_parent;
  return S_OK;
}

HRESULT Controller::put_ParentWindow(HWND parent) {
  Log(L"Controller.put_ParentWindow " + HwndText(parent));
  if (!m_window) return Closed();
  // Checked before anything changes, so a refused handle leaves the old parent in place.
  if (!IsWindow(parent)) return E_INVALIDARG;
  m_parent = parent;
  SetParent(m_window, parent);
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  Log(L"Controller.NotifyParentWindowPositionChanged");
  return m_window ? S_OK : Closed();
}

// A repeated call finds m_window null and succeeds without doing anything.
HRESULT Controller::Close() {
  Log(L"Controller.Close");
  if (!m_window) return S_OK;
  // Clearing the handlers may release the host and with it the last outside reference, so the
  // object holds itself until the end.
  Ref<Controller> self(this);
  m_acceleratorKeyPressed.Clear();
  m_silent.Clear();
  m_webView->Close();
  DestroyWindow(m_window);  // WM_DESTROY clears m_window
  m_window = nullptr;
  return S_OK;
}

// The caller receives its own reference and must release it. The web view is still handed out
// after Close, which does not reset m_webView.
HRESULT Controller::get_CoreWebView2(ICoreWebView2** webView) {
  Log(L"Controller.get_CoreWebView2");
  if (!webView) return E_POINTER;
  *webView = m_webView.get();
  (*webView)->AddRef();
  return S_OK;
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) {
  Log(L"Controller.get_DefaultBackgroundColor");
  if (!color) return E_POINTER;
  *color = m_background;
  return S_OK;
}

// The runtime takes alpha 0 (transparent) or 255 only.
HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
  Log(L"Controller.put_DefaultBackgroundColor " + std::to_wstring(color.A) + L"," + std::to_wstring(color.R) +
      L"," + std::to_wstring(color.G) + L"," + std::to_wstring(color.B));
  if (color.A != 0 && color.A != 255) return E_INVALIDARG;
  m_background = color;
  // Repaints at once while the window exists; afterwards the colour is only stored.
  if (m_window) InvalidateRect(m_window, nullptr, TRUE);
  return S_OK;
}

}  // namespace stand_in_webview2
