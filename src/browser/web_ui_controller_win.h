// CWebUIController: what every document shown in one of our browser
// controls gets from us - no context menu, no 3D border, scroll bars only
// where the host wants them, and, where the host provides one, a
// window.external object of that document's own.
//
// Design. The controller is the control's DWebBrowserEvents2 sink. On each
// NavigateComplete2 (the page's and every frame's) it installs a new
// DocumentUIHandler on the document that navigation produced
// (ICustomDoc::SetUIHandler). Each handler carries the external object made
// for its document alone, from the document's own URL, so that a frame's
// script reaches only what its own page was given: one handler shared by
// all documents could not tell in GetExternal which document asks, and a
// third-party frame would get the top page's rights.
//
// Lifetimes. Handlers and externals are reference-counted as COM requires
// and free themselves: a document may keep them after the window is gone,
// so they hold nothing of the window but the references they own. The
// controller lives inside its CWebBrowserEx and its own reference count
// never frees it: the owner ends the connection (ConnectBrowser(nullptr))
// before the controller goes. Counts are not interlocked: the control calls
// all of this on the window's thread only.
#pragma once

#include <exdisp.h>
#include <mshtmhst.h>

#include <string>

// The URL a document reports for itself (IHTMLDocument2::URL); empty when
// it cannot say (or document is null).
std::wstring DocumentUrlOf(IDispatch* document);

// Makes window.external for one document. Asked on the window's thread when
// a document is committed; returns a new reference, or null for none.
class ExternalProvider {
 public:
  virtual IDispatch* ExternalForDocument(const std::wstring& documentUrl) = 0;

 protected:
  ~ExternalProvider() = default;
};

// Hears the control's navigations (its host's page-host events). Called on
// the window's thread from inside the control's event; must not throw.
class NavigationListener {
 public:
  // BeforeNavigate2 of the control's own document (top) or of a frame:
  // false cancels the navigation. frameDocumentUrl: for a frame, the
  // document it shows before it navigates ("" when it has none; always ""
  // for the top).
  virtual bool OnBeforeNavigate(bool top, const std::wstring& url, const std::wstring& frameDocumentUrl) = 0;
  // DocumentComplete of the top document or of a frame.
  virtual void OnDocumentComplete(bool top, const std::wstring& url) = 0;

 protected:
  ~NavigationListener() = default;
};

// The IDocHostUIHandler of one document, and its IDocHostShowUI: the
// page's alert and confirm boxes.
class DocumentUIHandler final : public IDocHostUIHandler, public IDocHostShowUI {
 public:
  // Takes over one reference to external (may be null). Starts with one
  // reference, the creator's.
  DocumentUIHandler(BOOL border3D, BOOL scrollBars, IDispatch* external) noexcept
      : m_border3D(border3D), m_scrollBars(scrollBars), m_external(external) {}
  DocumentUIHandler(const DocumentUIHandler&) = delete;
  DocumentUIHandler& operator=(const DocumentUIHandler&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refCount); }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
  // Adds DOCHOSTUIFLAG_NO3DBORDER / _SCROLL_NO where asked; all other bits
  // stay as the browser set them.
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
  // The document's external object with a reference for the caller;
  // E_NOTIMPL without one, so page script finds no external.
  STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

  // IDocHostShowUI. alert and confirm: a message box of the window the
  // control sits in, captioned with that window's title; the button chosen
  // (IDOK, IDCANCEL) goes back in result, as the engine reads it. prompt
  // never comes here (the engine shows its own).
  STDMETHODIMP ShowMessage(HWND hwnd, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile,
                           DWORD helpContext, LRESULT* result) override;
  STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return E_NOTIMPL; }

 private:
  ~DocumentUIHandler();

  long m_refCount = 1;
  BOOL m_border3D;
  BOOL m_scrollBars;
  IDispatch* m_external;  // a held reference, or null
};

class CWebUIController : public IDispatch {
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
  // Who makes each document's window.external (null: documents get none).
  // Not owned; the host keeps it alive while the controller is connected.
  void SetExternalProvider(ExternalProvider* provider) { m_provider = provider; }
  // Who hears BeforeNavigate2 and DocumentComplete (null: nobody). Not
  // owned; alive while the controller is connected.
  void SetNavigationListener(NavigationListener* listener) { m_listener = listener; }
  // The window the control sits in: the player's clicks and keys in it (or
  // in the control's own windows inside it) are the page's user input.
  void SetPageWindow(HWND window) { m_pageWindow = window; }
  // A link of the host's own that is no web page (true: the host judges it,
  // the scheme rule of page_links_win.h does not). Null: none.
  using OwnLink = bool (*)(const std::wstring& url, void* data);
  void SetOwnLink(OwnLink ownLink, void* data) {
    m_ownLink = ownLink;
    m_ownLinkData = data;
  }

  // IUnknown. IID_IUnknown, IID_IDispatch and DIID_DWebBrowserEvents2
  // answer with the event sink. Release never frees (the count may go below
  // zero).
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch: the event sink. NavigateComplete2 installs the document's
  // handler; BeforeNavigate2 passes the scheme rule (page_links_win.h), then
  // the listener, DocumentComplete goes to the listener; NewWindow2 and
  // NewWindow3 are always cancelled (OpenNewWindow).
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                      UINT*) override;

  // A handler for a document at documentUrl with this controller's
  // settings and, when a provider is set, its external object. One
  // reference for the caller; null when out of memory.
  DocumentUIHandler* MakeDocumentHandler(const std::wstring& documentUrl);

 private:
  // Installs a new handler on the current document of pDisp, the browser
  // or frame that has just navigated (navigatedUrl: the event's URL, used
  // when the document cannot name its own). Failures are silent.
  void InstallOnDocument(IDispatch* pDisp, const VARIANT* navigatedUrl);
  // BeforeNavigate2 (7 arguments: the scheme rule, then the listener) or
  // DocumentComplete (2) to the listener.
  void ReportNavigation(DISPID event, const DISPPARAMS& params);
  // Whether the thread is handling the player's click or key in the page.
  bool HandlingPageInput() const;
  // Whether pDisp is the connected browser itself rather than a frame's.
  bool IsTopBrowser(IDispatch* pDisp) const;
  // The URL of the document a frame (a browser object of the control's
  // frames) shows now, or "".
  static std::wstring FrameDocumentUrl(IDispatch* pDisp);

  long m_refCount = 0;
  IWebBrowser2* m_browser = nullptr;  // a held reference
  ExternalProvider* m_provider = nullptr;
  NavigationListener* m_listener = nullptr;
  HWND m_pageWindow = nullptr;
  OwnLink m_ownLink = nullptr;
  void* m_ownLinkData = nullptr;
  DWORD m_eventCookie = 0;
  BOOL m_border3D = TRUE;
  BOOL m_scrollBars = TRUE;
};
