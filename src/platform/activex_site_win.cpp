#include "platform/activex_site_win.h"

#include <olectl.h>

#include "platform/event_sink_win.h"

namespace {

// One interface of the site: IUnknown goes to the site, which owns the
// reference count and answers QueryInterface for all faces.
template <typename Interface>
class SiteFace : public Interface {
 public:
  explicit SiteFace(ActiveXSite* site) : m_site(site) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

 protected:
  ActiveXSite* m_site;
};

class SiteClient final : public SiteFace<IOleClientSite> {
 public:
  using SiteFace::SiteFace;
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

class SiteInPlace final : public SiteFace<IOleInPlaceSite> {
 public:
  using SiteFace::SiteFace;
  STDMETHODIMP GetWindow(HWND* hwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override;
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT pos) override;
};

// The frame: we have no menus, tool space or status bar to share.
class SiteFrame final : public SiteFace<IOleInPlaceFrame> {
 public:
  using SiteFace::SiteFace;
  STDMETHODIMP GetWindow(HWND* hwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
};

// Ambient properties, read by the control through the client site's
// IDispatch: a container in user mode that shows no design-time decoration.
class SiteAmbient final : public SiteFace<IDispatch> {
 public:
  using SiteFace::SiteFace;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override;
};

// Commands the control sends its container: each goes to the window.
class SiteCommands final : public SiteFace<IOleCommandTarget> {
 public:
  using SiteFace::SiteFace;
  STDMETHODIMP QueryStatus(const GUID* group, ULONG, OLECMD*, OLECMDTEXT*) override {
    return group ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
  }
  STDMETHODIMP Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT*) override;
};

// The sink of the control's events. A separate identity: its
// QueryInterface answers for itself (IDispatch and the events interface),
// not for the site's other faces.
class SiteEvents final : public SiteFace<IDispatch> {
 public:
  using SiteFace::SiteFace;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override;
};

}  // namespace

class ActiveXSite {
 public:
  ActiveXSite(ActiveXWindow* window, const IID& eventsIid)
      : m_window(window),
        m_eventsIid(eventsIid),
        m_client(this),
        m_inPlace(this),
        m_frame(this),
        m_ambient(this),
        m_commands(this),
        m_events(this) {}
  ActiveXSite(const ActiveXSite&) = delete;
  ActiveXSite& operator=(const ActiveXSite&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *ppv = static_cast<IOleClientSite*>(&m_client);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
      *ppv = static_cast<IOleInPlaceSite*>(&m_inPlace);
    } else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) {
      *ppv = static_cast<IOleInPlaceFrame*>(&m_frame);
    } else if (riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(&m_ambient);
    } else if (riid == IID_IOleCommandTarget) {
      *ppv = static_cast<IOleCommandTarget*>(&m_commands);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refCount)); }
  ULONG Release() {
    const LONG count = ::InterlockedDecrement(&m_refCount);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

  void Detach() { m_window = nullptr; }
  HWND WindowHandle() const { return m_window ? m_window->m_hWnd : nullptr; }

  // For the faces: what they need of the window.
  RECT ControlRect() const { return m_window ? m_window->ControlRect() : RECT{0, 0, 0, 0}; }
  HRESULT SetObjectRects(LPCRECT pos) {
    if (!m_window || !m_window->m_inPlaceObject) return E_UNEXPECTED;
    return m_window->m_inPlaceObject->SetObjectRects(pos, pos);
  }
  HRESULT FireEvent(DISPID id, DISPPARAMS* params) {
    return m_window ? m_window->OnControlEvent(id, params) : S_OK;
  }
  HRESULT HostCommand(const GUID* group, DWORD id) {
    if (m_window) return m_window->OnHostCommand(group, id);
    return group ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
  }
  const IID& eventsIid() const { return m_eventsIid; }
  IOleClientSite* client() { return &m_client; }
  IOleInPlaceFrame* frame() { return &m_frame; }
  IDispatch* events() { return &m_events; }

 private:
  ~ActiveXSite() = default;

  LONG m_refCount = 1;
  ActiveXWindow* m_window;
  IID m_eventsIid;
  SiteClient m_client;
  SiteInPlace m_inPlace;
  SiteFrame m_frame;
  SiteAmbient m_ambient;
  SiteCommands m_commands;
  SiteEvents m_events;
};

namespace {

template <typename Interface>
STDMETHODIMP SiteFace<Interface>::QueryInterface(REFIID riid, void** ppv) {
  return m_site->QueryInterface(riid, ppv);
}
template <typename Interface>
STDMETHODIMP_(ULONG)
SiteFace<Interface>::AddRef() {
  return m_site->AddRef();
}
template <typename Interface>
STDMETHODIMP_(ULONG)
SiteFace<Interface>::Release() {
  return m_site->Release();
}

STDMETHODIMP SiteCommands::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT*) {
  return m_site->HostCommand(group, id);
}

HWND RootOf(HWND hwnd) { return hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr; }

STDMETHODIMP SiteInPlace::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = m_site->WindowHandle();
  return *hwnd ? S_OK : E_FAIL;
}

STDMETHODIMP SiteInPlace::CanInPlaceActivate() { return m_site->WindowHandle() ? S_OK : S_FALSE; }

STDMETHODIMP SiteInPlace::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
  const HWND hwnd = m_site->WindowHandle();
  *doc = nullptr;  // no separate document window
  *frame = nullptr;
  if (!hwnd) return E_FAIL;
  *frame = m_site->frame();
  (*frame)->AddRef();
  *pos = m_site->ControlRect();
  *clip = *pos;
  info->cb = sizeof(OLEINPLACEFRAMEINFO);
  info->fMDIApp = FALSE;
  info->hwndFrame = RootOf(hwnd);
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

STDMETHODIMP SiteInPlace::OnPosRectChange(LPCRECT pos) {
  if (!pos) return E_POINTER;
  return m_site->SetObjectRects(pos);
}

STDMETHODIMP SiteFrame::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = RootOf(m_site->WindowHandle());
  return *hwnd ? S_OK : E_FAIL;
}

STDMETHODIMP SiteAmbient::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (!result) return E_POINTER;
  ::VariantInit(result);
  switch (id) {
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
      V_VT(result) = VT_BOOL;
      V_BOOL(result) = VARIANT_TRUE;
      return S_OK;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
      V_VT(result) = VT_BOOL;
      V_BOOL(result) = VARIANT_FALSE;
      return S_OK;
    case DISPID_AMBIENT_LOCALEID:
      V_VT(result) = VT_I4;
      V_I4(result) = static_cast<LONG>(::GetUserDefaultLCID());
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

STDMETHODIMP SiteEvents::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_site->eventsIid()) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP SiteEvents::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                UINT*) {
  // A handler may destroy the window, which ends the site's way back to it
  // (late events then go nowhere): the site stays alive until the call has
  // returned.
  ComPtr<IDispatch> keepSite(this);
  // Nothing may unwind into the control's code: a handler that runs out of
  // memory makes the event fail instead.
  try {
    return m_site->FireEvent(id, params);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

// --- ActiveXWindow -----------------------------------------------------------

ActiveXWindow::ActiveXWindow() noexcept = default;

ActiveXWindow::~ActiveXWindow() { DestroyControl(); }

RECT ActiveXWindow::ControlRect() const {
  RECT rect = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rect);
  return rect;
}

bool ActiveXWindow::CreateControl(REFCLSID clsid, const wchar_t* windowName, DWORD style, const RECT& rect,
                                  Window* parent, UINT id, const IID* eventsIid) {
  if (m_hWnd || m_site || !parent || !parent->m_hWnd) return false;
  // WS_CLIPCHILDREN: our background is never painted over the control.
  if (!CreateEx(0, nullptr, windowName ? windowName : L"", style | WS_CHILD | WS_CLIPCHILDREN, rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd, ControlId(id))) {
    return false;
  }
  if (!ActivateControl(clsid, eventsIid)) {
    DestroyControl();
    DestroyWindow();
    return false;
  }
  return true;
}

bool ActiveXWindow::ActivateControl(REFCLSID clsid, const IID* eventsIid) {
  m_site = new ActiveXSite(this, eventsIid ? *eventsIid : IID_NULL);
  if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(m_oleObject.addressof()))) ||
      !m_oleObject) {
    return false;
  }
  // Controls that ask for it (the web browser does) get their site before
  // they are initialised, so that initialisation can read ambient properties.
  DWORD misc = 0;
  m_oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
  const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst && FAILED(m_oleObject->SetClientSite(m_site->client()))) return false;
  // A fresh, empty state for controls that keep one. Its result is not
  // decisive: a control that could not start fails the activation below.
  ComPtr<IPersistStreamInit> persist;
  if (SUCCEEDED(m_oleObject.As(IID_IPersistStreamInit, &persist)) && persist) persist->InitNew();
  if (!siteFirst && FAILED(m_oleObject->SetClientSite(m_site->client()))) return false;

  RECT rect = ControlRect();
  if (FAILED(m_oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site->client(), 0, m_hWnd, &rect))) {
    return false;
  }
  m_oleObject.As(IID_IOleInPlaceObject, &m_inPlaceObject);
  m_oleObject.As(IID_IOleInPlaceActiveObject, &m_activeObject);
  m_oleObject.As(IID_IDispatch, &m_dispatch);

  if (eventsIid) {
    ComPtr<IConnectionPointContainer> container;
    if (FAILED(m_oleObject.As(IID_IConnectionPointContainer, &container)) || !container) return false;
    if (FAILED(container->FindConnectionPoint(*eventsIid, m_eventPoint.addressof())) || !m_eventPoint) {
      return false;
    }
    if (FAILED(m_eventPoint->Advise(m_site->events(), &m_eventCookie))) {
      m_eventPoint.reset();
      return false;
    }
  }
  return true;
}

// The order matters; each step says why it comes where it does.
void ActiveXWindow::DestroyControl() {
  if (!m_site || m_tearingDown) return;
  m_tearingDown = true;
  if (m_oleObject) {
    // 1. The derived class's connections to the control (the browser's UI
    //    controller unadvises and drops its reference): they refer to a
    //    control that is still whole now.
    OnDestroyingControl();
    // 2. Our event sink: from here on no event reaches the owner, which may
    //    itself be half destroyed (a dialog closing its children).
    if (m_eventPoint) {
      m_eventPoint->Unadvise(m_eventCookie);
      m_eventPoint.reset();
      m_eventCookie = 0;
    }
    // 3. In-place deactivation while our window, the parent of the
    //    control's windows, still exists: the control destroys its windows
    //    itself instead of finding them gone.
    if (m_inPlaceObject) m_inPlaceObject->InPlaceDeactivate();
    // 4. Close: the control lets go of its documents and what they hold
    //    (the UI handlers installed on them among it), while those objects
    //    are still alive.
    m_oleObject->Close(OLECLOSE_NOSAVE);
    // 5. The control drops its references to our site.
    m_oleObject->SetClientSite(nullptr);
  }
  // 6. Our references to the control: with the last one the control goes.
  m_activeObject.reset();
  m_inPlaceObject.reset();
  m_dispatch.reset();
  m_oleObject.reset();
  // 7. The site forgets the window, so that a reference the control kept
  //    reaches nothing; then our own reference goes.
  ActiveXSite* site = m_site;
  m_site = nullptr;
  site->Detach();
  site->Release();
  m_tearingDown = false;
}

HRESULT ActiveXWindow::InvokeHelper(DISPID dispId, WORD flags, VARTYPE resultType, VARIANT* result,
                                    const VARIANT* args, UINT argCount) {
  if (result) ::VariantInit(result);
  if (!m_dispatch) return OLE_E_BLANK;
  constexpr UINT kMaxArgs = 16;
  if (argCount > kMaxArgs || (argCount > 0 && !args)) return E_INVALIDARG;
  // Shallow copies, last argument first; the caller keeps ownership.
  VARIANTARG reversed[kMaxArgs];
  for (UINT i = 0; i < argCount; ++i) reversed[i] = args[argCount - 1 - i];
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed, nullptr, argCount, 0};
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  VARIANT value;
  ::VariantInit(&value);
  EXCEPINFO excepInfo = {};
  UINT argErr = 0;
  HRESULT hr =
      m_dispatch->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &value, &excepInfo, &argErr);
  if (hr == DISP_E_EXCEPTION) {
    if (excepInfo.pfnDeferredFillIn) excepInfo.pfnDeferredFillIn(&excepInfo);
    if (FAILED(excepInfo.scode)) hr = excepInfo.scode;
    ::SysFreeString(excepInfo.bstrSource);
    ::SysFreeString(excepInfo.bstrDescription);
    ::SysFreeString(excepInfo.bstrHelpFile);
  }
  if (SUCCEEDED(hr) && resultType != VT_EMPTY && V_VT(&value) != VT_EMPTY && V_VT(&value) != resultType) {
    hr = ::VariantChangeType(&value, &value, 0, resultType);
  }
  if (FAILED(hr) || !result) {
    ::VariantClear(&value);
    return hr;
  }
  *result = value;  // ownership moves to the caller
  return hr;
}

HRESULT ActiveXWindow::OnControlEvent(DISPID dispId, DISPPARAMS* params) {
  if (!m_hWnd) return S_OK;
  auto* owner = dynamic_cast<EventSinkOwner*>(Window::FromHandle(::GetParent(m_hWnd)));
  if (!owner) return S_OK;
  const HRESULT hr = owner->FireEvent(static_cast<UINT>(::GetDlgCtrlID(m_hWnd)), dispId, params);
  // What the owner makes of an event is its own business; the control only
  // learns whether the event was understood.
  return hr == S_FALSE ? S_OK : hr;
}

BOOL ActiveXWindow::TranslateControlKey(MSG* msg) {
  if (!m_activeObject || !msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // Keep the control alive: it may end the window while handling the key.
  ComPtr<IOleInPlaceActiveObject> active = m_activeObject;
  return active->TranslateAccelerator(msg) == S_OK;
}

BOOL TranslateControlAccelerator(MSG* msg) {
  if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // From the target outward through its parents: the control's own windows
  // belong to no object of ours, the ActiveXWindow around them does.
  for (HWND hwnd = msg->hwnd; hwnd;) {
    if (auto* control = dynamic_cast<ActiveXWindow*>(Window::FromHandle(hwnd))) {
      return control->TranslateControlKey(msg);
    }
    if (!(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) break;
    hwnd = ::GetAncestor(hwnd, GA_PARENT);
  }
  return FALSE;
}

LRESULT ActiveXWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (m_inPlaceObject) {
        const RECT rect = {0, 0, LOWORD(lParam), HIWORD(lParam)};
        m_inPlaceObject->SetObjectRects(&rect, &rect);
      }
      break;
    case WM_ERASEBKGND:
      // The control covers the client area; erasing first only flickers.
      if (m_inPlaceObject) return 1;
      break;
    case WM_SETFOCUS: {
      HWND control = nullptr;
      if (m_inPlaceObject && SUCCEEDED(m_inPlaceObject->GetWindow(&control)) && control) {
        ::SetFocus(control);
        return 0;
      }
      break;
    }
    case WM_DESTROY:
      // The parent is going and takes this window with it: the control must
      // go first, while its windows can still be destroyed in order.
      DestroyControl();
      break;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}
