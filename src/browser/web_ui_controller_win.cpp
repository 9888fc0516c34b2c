#include "browser/web_ui_controller_win.h"

#include <exdispid.h>
#include <mshtml.h>
#include <ocidl.h>

#include <new>

#include "browser/page_links_win.h"
#include "platform/com_ptr_win.h"
#include "platform/message_loop_win.h"

std::wstring DocumentUrlOf(IDispatch* document) {
  if (!document) return {};
  ComPtr<IHTMLDocument2> html;
  if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(html.addressof()))) ||
      !html)
    return {};
  BSTR url = nullptr;
  if (FAILED(html->get_URL(&url)) || !url) return {};
  std::wstring text(url, ::SysStringLen(url));
  ::SysFreeString(url);
  return text;
}

namespace {

// NavigateComplete2's URL parameter: a string, directly or by reference.
std::wstring EventUrl(const VARIANT* url) {
  if (!url) return {};
  // Unwraps one level: a VT_BYREF | VT_VARIANT argument pointing to a VT_BSTR variant goes on as
  // that inner variant. A null inner pointer leaves the type as it was, so the next test returns
  // an empty string.
  if (V_VT(url) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(url)) url = V_VARIANTREF(url);
  if (V_VT(url) != VT_BSTR || !V_BSTR(url)) return {};
  return std::wstring(V_BSTR(url), ::SysStringLen(V_BSTR(url)));
}

// NWMF_USERINITED (shobjidl_core.h; not in every SDK): the new window comes
// from the player's click or key.
constexpr ULONG kUserInitiated = 0x2;

void SetCancel(VARIANT& cancel) {
  if (V_VT(&cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(&cancel)) *V_BOOLREF(&cancel) = VARIANT_TRUE;
}

// NewWindow2(ppDisp, Cancel) and NewWindow3(ppDisp, Cancel, dwFlags,
// bstrUrlContext, bstrUrl), arguments last first: no window of the control's
// ever opens (ppDisp stays empty, the request is cancelled); NewWindow3 names
// the address and whether the player asked for it.
void RefuseNewWindow(DISPID event, DISPPARAMS& params) {
  const UINT expected = event == DISPID_NEWWINDOW3 ? 5 : 2;
  if (params.cArgs != expected || !params.rgvarg) return;
  SetCancel(params.rgvarg[expected - 2]);
  if (event != DISPID_NEWWINDOW3) return;
  const VARIANT& flags = params.rgvarg[2];
  const bool asked = (V_VT(&flags) == VT_I4 || V_VT(&flags) == VT_UI4) && (V_UI4(&flags) & kUserInitiated);
  OpenNewWindow(EventUrl(&params.rgvarg[0]), asked);
}

}  // namespace

// ---- DocumentUIHandler --------------------------------------------------

DocumentUIHandler::~DocumentUIHandler() {
  if (m_external) m_external->Release();
}

STDMETHODIMP DocumentUIHandler::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == __uuidof(IDocHostShowUI)) {
    *ppv = static_cast<IDocHostShowUI*>(this);
  } else if (riid == IID_IDocHostUIHandler || riid == IID_IUnknown) {
    *ppv = static_cast<IDocHostUIHandler*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP DocumentUIHandler::ShowMessage(HWND hwnd, LPOLESTR text, LPOLESTR, DWORD type, LPOLESTR, DWORD,
                                            LRESULT* result) {
  // The caption is the window's own title: the engine's would name the page
  // (and with it an address that may carry the player's session).
  HWND owner = hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr;
  wchar_t caption[256] = L"";
  if (owner) ::GetWindowTextW(owner, caption, 256);
  const int answer = ::MessageBoxW(owner, text ? text : L"", caption, type);
  if (result) *result = answer;
  return S_OK;
}

STDMETHODIMP_(ULONG) DocumentUIHandler::Release() {
  const long now = --m_refCount;
  // The count is kept in a local because the member is gone after the delete. Typical course: 1 at
  // creation, 2 once the document holds it, 1 after InstallOnDocument lets go, 0 when the document
  // does.
  if (now == 0) delete this;
  return static_cast<ULONG>(now);
}

STDMETHODIMP DocumentUIHandler::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  if (!pInfo) return S_OK;
  // These are copies made at creation, so a later SetBorder3D or SetScrollBars on the controller
  // shows only in documents navigated to afterwards.
  if (!m_border3D) pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
  if (!m_scrollBars) pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
  return S_OK;
}

STDMETHODIMP DocumentUIHandler::GetExternal(IDispatch** ppDispatch) {
  if (!ppDispatch) return E_POINTER;
  *ppDispatch = nullptr;
  if (!m_external) return E_NOTIMPL;
  // The caller releases what it gets, while the handler's own reference stays until its
  // destructor.
  m_external->AddRef();
  *ppDispatch = m_external;
  return S_OK;
}

// ---- CWebUIController ---------------------------------------------------

CWebUIController::~CWebUIController() {
  // Handlers already installed are not touched by this: they hold no pointer back to the
  // controller.
  if (m_browser) ConnectBrowser(nullptr);
}

STDMETHODIMP CWebUIController::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != DIID_DWebBrowserEvents2 && riid != IID_IDispatch && riid != IID_IUnknown) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CWebUIController::AddRef() { return static_cast<ULONG>(++m_refCount); }

STDMETHODIMP_(ULONG) CWebUIController::Release() { return static_cast<ULONG>(--m_refCount); }

STDMETHODIMP CWebUIController::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                      VARIANT*, EXCEPINFO*, UINT*) {
  if (!pDispParams) return E_INVALIDARG;
  if (dispIdMember == DISPID_NEWWINDOW2 || dispIdMember == DISPID_NEWWINDOW3) {
    // The URL's copy allocates: out of memory still cancels the window.
    try {
      RefuseNewWindow(dispIdMember, *pDispParams);
    } catch (...) {
    }
    return S_OK;
  }
  if (dispIdMember == DISPID_BEFORENAVIGATE2 || dispIdMember == DISPID_DOCUMENTCOMPLETE) {
    // The URL's copy allocates: out of memory tells nobody.
    try {
      ReportNavigation(dispIdMember, *pDispParams);
    } catch (...) {
    }
    return S_OK;
  }
  if (dispIdMember != DISPID_NAVIGATECOMPLETE2) return S_OK;
  // NavigateComplete2(pDisp, URL): arguments arrive last first, so pDisp,
  // the browser or frame that navigated, is rgvarg[1].
  if (pDispParams->cArgs >= 2 && pDispParams->rgvarg && V_VT(&pDispParams->rgvarg[1]) == VT_DISPATCH) {
    // Reading the document's URL and judging it allocate: out of memory
    // leaves this document without a handler rather than unwinding into the
    // control's code.
    try {
      InstallOnDocument(V_DISPATCH(&pDispParams->rgvarg[1]), &pDispParams->rgvarg[0]);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  return E_INVALIDARG;
}

bool CWebUIController::IsTopBrowser(IDispatch* pDisp) const {
  if (!pDisp || !m_browser) return false;
  // COM identity: both asked for IUnknown.
  ComPtr<IUnknown> a;
  ComPtr<IUnknown> b;
  if (FAILED(pDisp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.addressof()))) ||
      FAILED(m_browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.addressof()))))
    return false;
  return a.get() == b.get();
}

std::wstring CWebUIController::FrameDocumentUrl(IDispatch* pDisp) {
  ComPtr<IWebBrowser2> frame;
  ComPtr<IDispatch> document;
  if (!pDisp ||
      FAILED(pDisp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(frame.addressof()))) ||
      !frame || FAILED(frame->get_Document(document.addressof())) || !document)
    return std::wstring();
  return DocumentUrlOf(document.get());
}

void CWebUIController::ReportNavigation(DISPID event, const DISPPARAMS& params) {
  // Arguments arrive last first: pDisp is the first parameter, URL the
  // second, BeforeNavigate2's Cancel the last.
  const UINT expected = event == DISPID_BEFORENAVIGATE2 ? 7 : 2;
  if (params.cArgs != expected || !params.rgvarg) return;
  const VARIANT& disp = params.rgvarg[expected - 1];
  IDispatch* pDisp = V_VT(&disp) == VT_DISPATCH ? V_DISPATCH(&disp) : nullptr;
  const bool top = IsTopBrowser(pDisp);
  const std::wstring url = EventUrl(&params.rgvarg[expected - 2]);
  if (event == DISPID_DOCUMENTCOMPLETE) {
    if (m_listener) m_listener->OnDocumentComplete(top, url);
    return;
  }
  // The schemes the control cannot show come first; the host's own link
  // (the login page's hand-off marker) is the host's to judge.
  const bool own = m_ownLink && m_ownLink(url, m_ownLinkData);
  if ((own || PageMayLoad(url, HandlingPageInput())) &&
      (!m_listener || m_listener->OnBeforeNavigate(top, url, top ? std::wstring() : FrameDocumentUrl(pDisp))))
    return;
  SetCancel(params.rgvarg[0]);
}

bool CWebUIController::HandlingPageInput() const {
  const HWND input = UserInputWindow();
  return input && m_pageWindow && (input == m_pageWindow || ::IsChild(m_pageWindow, input));
}

DocumentUIHandler* CWebUIController::MakeDocumentHandler(const std::wstring& documentUrl) {
  IDispatch* external = m_provider ? m_provider->ExternalForDocument(documentUrl) : nullptr;
  auto* handler = new (std::nothrow) DocumentUIHandler(m_border3D, m_scrollBars, external);
  // The external arrives with a reference that the handler's constructor would have taken over;
  // with no handler made, it has to be given back here.
  if (!handler && external) external->Release();
  return handler;
}

void CWebUIController::InstallOnDocument(IDispatch* pDisp, const VARIANT* navigatedUrl) {
  if (!pDisp) return;
  ComPtr<IWebBrowser2> browser;
  if (FAILED(pDisp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(browser.addressof()))) ||
      !browser) {
    return;
  }
  ComPtr<IDispatch> document;
  if (FAILED(browser->get_Document(document.addressof())) || !document) return;
  ComPtr<ICustomDoc> custom;
  // Tested before any handler is made, so a document that cannot take one costs no call to the
  // provider.
  if (FAILED(document.As(__uuidof(ICustomDoc), &custom)) || !custom) return;
  // The document's own word on where it comes from; the event's URL only
  // when the document cannot name itself.
  std::wstring url = DocumentUrlOf(document.get());
  if (url.empty()) url = EventUrl(navigatedUrl);
  DocumentUIHandler* handler = MakeDocumentHandler(url);
  if (!handler) return;
  // The result needs no check: if the document took no reference, the Release below brings the
  // count from 1 to 0 and frees the handler together with its external.
  custom->SetUIHandler(handler);
  handler->Release();  // the document holds its own reference now
}

HRESULT CWebUIController::ConnectBrowser(IWebBrowser2* browser) {
  if (m_browser) {
    // End the old connection; a failing step ends just this part.
    ComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(m_browser->QueryInterface(IID_IConnectionPointContainer,
                                            reinterpret_cast<void**>(container.addressof()))) &&
        container) {
      ComPtr<IConnectionPoint> point;
      if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.addressof())) && point) {
        point->Unadvise(m_eventCookie);
      }
    }
    m_eventCookie = 0;
    // The member is cleared before the Release, so a call that comes back in during it finds no
    // browser connected.
    IWebBrowser2* old = m_browser;
    m_browser = nullptr;
    old->Release();
  }

  m_browser = browser;
  if (!m_browser) return S_OK;
  m_browser->AddRef();

  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = m_browser->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(container.addressof()));
  if (FAILED(hr) || !container) return hr;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.addressof());
  // Stores the cookie that the Unadvise above needs to end this subscription.
  if (SUCCEEDED(hr) && point) hr = point->Advise(static_cast<IDispatch*>(this), &m_eventCookie);
  return hr;
}
