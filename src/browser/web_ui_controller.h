// CWebUIController: what every document shown in one of our browser
// controls gets from us - no context menu, no 3D border, scroll bars only
// where the host wants them, and the host's script object as
// window.external.
//
// Design. One COM object with two faces: as IDispatch it is the control's
// DWebBrowserEvents2 sink, and on each NavigateComplete2 (the page's and
// every frame's) it installs itself, as IDocHostUIHandler, on the document
// that navigation produced (ICustomDoc::SetUIHandler). It lives inside its
// CWebBrowserEx and its reference count never frees it: the owner must end
// the connection (ConnectBrowser(nullptr)) and let the control release its
// documents, which hold the handler, before the controller goes (see
// CWebBrowserEx). The reference count is not interlocked: the control calls
// it on the window's thread only.
#pragma once

#include <exdisp.h>
#include <mshtmhst.h>

class CWebUIController : public IDispatch, public IDocHostUIHandler {
 public:
  CWebUIController() noexcept = default;
  // A controller still connected ends its connection here, so that the
  // control never calls a sink that is gone.
  virtual ~CWebUIController();
  CWebUIController(const CWebUIController&) = delete;
  CWebUIController& operator=(const CWebUIController&) = delete;

  // For the host (CWebBrowserEx).
  // Ends the connection to the previous browser (unadvise, release), then
  // holds and connects to this one (null: none). The status of the last
  // step taken; the browser is kept even when advising fails.
  HRESULT ConnectBrowser(IWebBrowser2* browser);
  void SetBorder3D(BOOL border3D) { m_border3D = border3D; }
  void SetScrollBars(BOOL scrollBars) { m_scrollBars = scrollBars; }
  // The object page script sees as window.external (no reference taken:
  // it belongs to the host window, which outlives the controller's use).
  void SetExternalDispatch(IDispatch* external) { m_external = external; }

  // IUnknown, shared by both faces. IID_IUnknown answers with the
  // IDocHostUIHandler face; IID_IDispatch and DIID_DWebBrowserEvents2 with
  // the IDispatch face. Release never frees (the count may go below zero).
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch: the event sink. Only NavigateComplete2 is acted on.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                      UINT*) override;

  // IDocHostUIHandler
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* pInfo) override;
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP HideUI() override { return E_NOTIMPL; }
  STDMETHODIMP UpdateUI() override { return E_NOTIMPL; }
  STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
  // The browser handles its keys itself.
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
  // m_external without adding a reference (its owner's count never frees
  // it either); E_NOTIMPL without one, so page script finds no external.
  STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

 private:
  // Installs this handler on the current document of pDisp, the browser or
  // frame that has just navigated. Failures are silent.
  void InstallOnDocument(IDispatch* pDisp);

  long m_refCount = 0;
  IWebBrowser2* m_browser = nullptr;  // a held reference
  IDispatch* m_external = nullptr;    // not held
  DWORD m_eventCookie = 0;
  BOOL m_border3D = TRUE;
  BOOL m_scrollBars = TRUE;
};
