#include "control.h"

namespace stand_in {

namespace {

const wchar_t kMessageClass[] = L"StandInBrowserQueue";
const wchar_t kViewClass[] = L"StandInBrowser";
bool g_classesRegistered = false;

}  // namespace

// Registers both classes or neither. If the second registration fails the first is taken back,
// since a leftover class would make the next attempt fail on its duplicate name.
bool Control::RegisterWindowClasses() {
  if (g_classesRegistered) return true;
  WNDCLASSW queue = {};
  queue.lpfnWndProc = &Control::MessageWindowProc;
  queue.hInstance = g_module;
  queue.lpszClassName = kMessageClass;
  WNDCLASSW view = {};
  view.style = CS_HREDRAW | CS_VREDRAW;
  view.lpfnWndProc = &Control::ViewWindowProc;
  view.hInstance = g_module;
  view.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  view.lpszClassName = kViewClass;
  if (!RegisterClassW(&queue)) return false;
  if (!RegisterClassW(&view)) {
    UnregisterClassW(kMessageClass, g_module);
    return false;
  }
  g_classesRegistered = true;
  return true;
}

// Clears the flag too, so that a later Create registers the classes again instead of relying on
// ones that are gone.
void Control::UnregisterWindowClasses() {
  if (!g_classesRegistered) return;
  UnregisterClassW(kMessageClass, g_module);
  UnregisterClassW(kViewClass, g_module);
  g_classesRegistered = false;
}

// The caller receives the reference the object is born with (m_refs starts at 1). When the message
// window is missing, Release takes that count to 0 and the destructor cleans up the half-made
// control.
Control* Control::Create() {
  if (!RegisterWindowClasses()) return nullptr;
  auto* control = new Control(Scenario::FromEnvironment());
  if (!control->m_messageWindow) {
    control->Release();
    return nullptr;
  }
  return control;
}

Control::Control(std::shared_ptr<const Scenario> scenario) : BrowserBase(this, L"top", std::move(scenario)) {
  m_events = Ref<EventPoint>::Adopt(new EventPoint(this));
  m_messageWindow =
      CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
  if (m_messageWindow) {
    // MessageWindowProc gets from the window back to this object through this value; Close zeroes
    // it again.
    SetWindowLongPtrW(m_messageWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  Log(L"create");
}

Control::~Control() {
  if (!m_closed) Close(OLECLOSE_NOSAVE);
  m_clientSite.reset();
  // A host may still hold the connection point after the control has gone, and the point's pointer
  // back to its container is not counted, so it has to be cut here.
  m_events->Clear();
  Log(L"release");
}

// Each interface has its own base subobject, hence the explicit casts. IUnknown is answered with
// the IWebBrowser2 pointer every time, because COM compares IUnknown pointers to tell objects
// apart. IOleWindow is a base of both in-place interfaces, so one of them has to be picked.
STDMETHODIMP Control::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser ||
      riid == IID_IWebBrowserApp || riid == IID_IWebBrowser2) {
    *ppv = static_cast<IWebBrowser2*>(this);
  } else if (riid == IID_IOleObject) {
    *ppv = static_cast<IOleObject*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
    *ppv = static_cast<IOleInPlaceObject*>(this);
  } else if (riid == IID_IOleInPlaceActiveObject) {
    *ppv = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *ppv = static_cast<IConnectionPointContainer*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) Control::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

// --- IOleObject ----------------------------------------------------------

STDMETHODIMP Control::SetClientSite(IOleClientSite* site) {
  m_clientSite = site;
  return S_OK;
}

STDMETHODIMP Control::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = m_clientSite.get();
  // The caller owns this reference. With no site set the call still succeeds and hands back null.
  if (*site) (*site)->AddRef();
  return S_OK;
}

// Like the real control: the window goes, the queue is dropped and the
// documents (with the UI handlers installed on them) are released. The
// client site stays until SetClientSite(null) or the last Release.
STDMETHODIMP Control::Close(DWORD) {
  if (m_closed) return S_OK;
  InPlaceDeactivate();
  m_closed = true;
  m_queue.clear();
  if (m_messageWindow) {
    // Detach first: messages sent while the window is being destroyed then find no control and run
    // no step.
    SetWindowLongPtrW(m_messageWindow, GWLP_USERDATA, 0);
    DestroyWindow(m_messageWindow);
    m_messageWindow = nullptr;
  }
  Disconnect();
  Log(L"close");
  return S_OK;
}

// The show, open and activate verbs all lead to the same in-place activation. A site passed in is
// preferred to the stored one for this call.
STDMETHODIMP Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT posRect) {
  switch (verb) {
    case OLEIVERB_HIDE:
      if (m_view) ShowWindow(m_view, SW_HIDE);
      return S_OK;
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
      break;
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
  if (m_closed) return E_UNEXPECTED;
  if (m_view) return S_OK;
  IOleClientSite* client = site ? site : m_clientSite.get();
  if (!client) return E_UNEXPECTED;
  Ref<IOleInPlaceSite> inPlace;
  if (FAILED(client->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(inPlace.out()))) ||
      !inPlace) {
    return E_NOINTERFACE;
  }
  // Compared with S_OK rather than tested with FAILED, because a site refuses with S_FALSE, which
  // is a success code.
  if (inPlace->CanInPlaceActivate() != S_OK) return E_FAIL;
  if (FAILED(inPlace->OnInPlaceActivate())) return E_FAIL;

  HWND parentWindow = nullptr;
  if (FAILED(inPlace->GetWindow(&parentWindow)) || !parentWindow) parentWindow = parent;
  Ref<IOleInPlaceFrame> frame;
  Ref<IOleInPlaceUIWindow> document;
  RECT pos = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  info.cb = sizeof(info);
  inPlace->GetWindowContext(frame.out(), document.out(), &pos, &clip, &info);
  // The caller's rectangle wins over the one from the site. If neither supplies one, pos stays all
  // zero and the view has no size.
  if (posRect) pos = *posRect;

  // Edges become a size here: left 10, top 20, right 210, bottom 120 gives a 200 by 100 window at
  // (10, 20). The last argument reaches ViewWindowProc in WM_NCCREATE.
  m_view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left, pos.top,
                           pos.right - pos.left, pos.bottom - pos.top, parentWindow, nullptr, g_module, this);
  if (!m_view) {
    // The site has already been told of the activation, so a failure from here on must be
    // balanced.
    inPlace->OnInPlaceDeactivate();
    return E_FAIL;
  }
  m_inPlaceSite = inPlace;
  Log(L"activate");
  return S_OK;
}

STDMETHODIMP Control::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WebBrowser;
  return S_OK;
}

// The extent is only stored for GetExtent; the view takes its size from DoVerb and SetObjectRects.
STDMETHODIMP Control::SetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  m_extent = *size;
  return S_OK;
}

STDMETHODIMP Control::GetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  *size = m_extent;
  return S_OK;
}

STDMETHODIMP Control::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
            OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
  return S_OK;
}

// --- in place ------------------------------------------------------------

STDMETHODIMP Control::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = m_view;
  return m_view ? S_OK : E_FAIL;
}

// Both members are emptied before the calls that use them, so a host that calls back in from
// OnInPlaceDeactivate finds the control already inactive and returns at once. The local reference
// keeps the site alive during that call.
STDMETHODIMP Control::InPlaceDeactivate() {
  if (!m_view) return S_OK;
  HWND view = m_view;
  m_view = nullptr;
  DestroyWindow(view);
  Ref<IOleInPlaceSite> site = m_inPlaceSite;
  m_inPlaceSite.reset();
  if (site) site->OnInPlaceDeactivate();
  Log(L"deactivate");
  return S_OK;
}

STDMETHODIMP Control::SetObjectRects(LPCRECT pos, LPCRECT) {
  if (!pos) return E_INVALIDARG;
  if (m_view) MoveWindow(m_view, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
  return S_OK;
}

// S_OK tells the host the key is used up; S_FALSE leaves it to translate and dispatch the message,
// which may then reach WM_KEYDOWN in ViewWindowProc. F5 gives S_OK, Tab gives S_FALSE.
STDMETHODIMP Control::TranslateAccelerator(LPMSG msg) {
  if (!msg) return E_INVALIDARG;
  if (msg->message != WM_KEYDOWN) return S_FALSE;
  const bool taken = msg->wParam == VK_F5;
  Log(L"accelerator " + Hex(static_cast<unsigned long>(msg->wParam)) + (taken ? L" taken" : L" passed"));
  return taken ? S_OK : S_FALSE;
}

STDMETHODIMP Control::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *point = m_events.get();
  (*point)->AddRef();
  return S_OK;
}

// --- windows -------------------------------------------------------------

LRESULT CALLBACK Control::MessageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kStepMessage || (message == WM_TIMER && wParam == kLoadTimer)) {
    // Window timers repeat until killed, and one expiry should cause one step.
    if (message == WM_TIMER) KillTimer(hwnd, kLoadTimer);
    auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (control) control->RunStep();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Control::ViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_PAINT:
      if (control) {
        control->Paint(hwnd);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // The player clicked the page: its on-click lines run inside this
      // message's handling, as the real control follows a link.
      if (control) control->Click();
      return 0;
    case WM_KEYDOWN:
      // A key the host dispatched to the page (not taken as an accelerator).
      Log(L"keydown " + Hex(static_cast<unsigned long>(wParam)));
      return 0;
    case WM_NCDESTROY:
      if (control && control->m_view == hwnd) control->m_view = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Shows where a page would be: the URL on white, so that a screenshot of a
// host tells which page each browser area is on.
void Control::Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  // Negative amounts shrink the rectangle: a 200 by 100 client area leaves 188 by 88 for the text,
  // starting at (6, 6).
  InflateRect(&rc, -6, -6);
  const std::wstring text = L"Stand-in browser\n" + (Url().empty() ? L"(no page)" : Url());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // DT_NOPREFIX keeps an ampersand in a URL's query visible instead of turning it into an
  // underline.
  DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
  // The device context gets its own font back before EndPaint. The stock font and brushes are not
  // ours to delete.
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

}  // namespace stand_in
