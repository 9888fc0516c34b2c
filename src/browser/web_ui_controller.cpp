/*
 * Receives a browser control's events and makes itself the UI handler of the documents that
 * navigations bring up. ConnectBrowser subscribes the object; Invoke then picks out completed
 * navigations and hands the browser or frame to InstallOnDocument, after which the document calls
 * back into GetHostInfo and GetExternal. Those two read the members at call time, so one set of
 * settings and one external object serve all documents.
 */
#include "browser/web_ui_controller.h"

#include <exdispid.h>
#include <ocidl.h>

#include "platform/com_ptr.h"

CWebUIController::~CWebUIController() {
  if (m_browser) ConnectBrowser(nullptr);
}

STDMETHODIMP CWebUIController::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Both bases derive from IUnknown, so the cast decides which of the two pointers goes out; COM
  // needs the answer for IID_IUnknown to be the same one every time.
  if (riid == DIID_DWebBrowserEvents2 || riid == IID_IDispatch) {
    *ppv = static_cast<IDispatch*>(this);
  } else if (riid == IID_IDocHostUIHandler || riid == IID_IUnknown) {
    *ppv = static_cast<IDocHostUIHandler*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CWebUIController::AddRef() { return static_cast<ULONG>(++m_refCount); }

// The count decides nothing here: from 0, AddRef gives 1 and Release 0 without a delete, and one
// Release more returns -1 as 0xFFFFFFFF.
STDMETHODIMP_(ULONG) CWebUIController::Release() { return static_cast<ULONG>(--m_refCount); }

STDMETHODIMP CWebUIController::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                      VARIANT*, EXCEPINFO*, UINT*) {
  if (!pDispParams) return E_INVALIDARG;
  if (dispIdMember != DISPID_NAVIGATECOMPLETE2) return S_OK;
  // NavigateComplete2(pDisp, URL): arguments arrive last first, so pDisp,
  // the browser or frame that navigated, is rgvarg[1].
  if (pDispParams->cArgs >= 2 && pDispParams->rgvarg && V_VT(&pDispParams->rgvarg[1]) == VT_DISPATCH) {
    InstallOnDocument(V_DISPATCH(&pDispParams->rgvarg[1]));
    return S_OK;
  }
  return E_INVALIDARG;
}

void CWebUIController::InstallOnDocument(IDispatch* pDisp) {
  if (!pDisp) return;
  ComPtr<IWebBrowser2> browser;
  // A frame answers with its own IWebBrowser2, so get_Document below yields that frame's document,
  // not the top page's.
  if (FAILED(pDisp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(browser.addressof()))) ||
      !browser) {
    return;
  }
  ComPtr<IDispatch> document;
  if (FAILED(browser->get_Document(document.addressof())) || !document) return;
  ComPtr<ICustomDoc> custom;
  if (SUCCEEDED(document.As(__uuidof(ICustomDoc), &custom)) && custom) {
    custom->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
  }
}

STDMETHODIMP CWebUIController::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  if (!pInfo) return S_OK;
  if (!m_border3D) pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
  if (!m_scrollBars) pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
  return S_OK;
}

STDMETHODIMP CWebUIController::GetExternal(IDispatch** ppDispatch) {
  if (!m_external) return E_NOTIMPL;
  if (!ppDispatch) return E_POINTER;
  *ppDispatch = m_external;
  return S_OK;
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
        // The cookie from Advise names the subscription to end, so it is reset to 0 only after
        // this call.
        point->Unadvise(m_eventCookie);
      }
    }
    m_eventCookie = 0;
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
  // The cast picks one of the two IUnknown bases, as the conversion to Advise's parameter would
  // otherwise be ambiguous.
  if (SUCCEEDED(hr) && point) hr = point->Advise(static_cast<IDispatch*>(this), &m_eventCookie);
  return hr;
}
