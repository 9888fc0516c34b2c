// The stand-in for the web browser control: the object a host creates under
// CLSID_WebBrowser.
//
// Design. One object carries the control's faces (IWebBrowser2 through
// BrowserBase, the OLE embedding interfaces, the connection point container
// for DWebBrowserEvents2). Navigation is a queue worked off through messages
// posted to a message-only window, so events arrive the way the real control
// delivers them: later, from the thread's message loop, in the order
//   BeforeNavigate2 -> NavigateComplete2        (one step)
//   the page loads: GetHostInfo of the document's handler, the frames each
//   run their own three events, DocumentComplete of the page, then the
//   page's scenario actions                     (the next step)
// A page's frames load inside the second step; navigations a page starts
// go to the back of the queue. Every event is fired with a reference on the
// control held, and each step stops as soon as the host has closed the
// control from inside an event handler.
#pragma once

#include <ocidl.h>
#include <oleidl.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browser.h"

namespace stand_in {

class EventPoint;

class Control final : public BrowserBase,
                      public IOleObject,
                      public IOleInPlaceObject,
                      public IOleInPlaceActiveObject,
                      public IConnectionPointContainer,
                      private LiveObject {
 public:
  // Reads the scenario from the environment; null when the control's
  // message window cannot be made.
  static Control* Create();
  static void UnregisterWindowClasses();

  // Navigation queue (used by BrowserBase and by page actions).
  void RequestNavigation(BrowserBase* target, const std::wstring& url);
  void CancelNavigations(BrowserBase* target);
  bool IsBusy() const { return !m_queue.empty(); }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT posRect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow (shared by the two in-place interfaces)
  STDMETHODIMP GetWindow(HWND* hwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceObject
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
  // IOleInPlaceActiveObject: F5 is taken as the control's own accelerator
  // (consumed), every other key is left to the host.
  STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

 private:
  struct Request {
    Ref<BrowserBase> target;
    std::wstring url;
    unsigned serial;
    bool approved = false;  // BeforeNavigate2 already fired (a followed link)
  };

  explicit Control(std::shared_ptr<const Scenario> scenario);
  ~Control() override;

  static constexpr UINT kStepMessage = WM_APP + 1;  // to the message window: work off the queue
  static constexpr UINT_PTR kLoadTimer = 1;         // on the message window: a slow page loads
  static constexpr UINT kGatePollMs = 20;           // how often a held page looks for its file

  static bool RegisterWindowClasses();
  static LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HWND hwnd);

  void PostStep();
  void RunStep();
  // BeforeNavigate2 (true: not cancelled), commit, NavigateComplete2.
  bool BeginNavigation(BrowserBase* target, const std::wstring& url, bool approved);
  // GetHostInfo, frames, DocumentComplete, then the page's actions.
  void LoadPage(BrowserBase* target);
  void QueryHostInfo(BrowserBase* target);
  void KeepExternal(BrowserBase* target);
  void CallExternal(BrowserBase* target, const PageAction& action);
  // A file dropped on the control, as the real one takes it while it is
  // registered as a drop target: it navigates the control (the top page)
  // to the file's URL; otherwise the drop is refused.
  void DropFile(const std::wstring& url);
  // window.print() of the page in target: as the real control, the document
  // first offers the print dialog to its host (CGID_DocHostCommandHandler,
  // OLECMDID_SHOWPRINT through the client site's IOleCommandTarget); a host
  // that answers S_OK has dealt with it, otherwise the dialog would open.
  void Print(BrowserBase* target);
  void Click();
  void RunClickActions(BrowserBase* target);
  void FollowLink(BrowserBase* target, const std::wstring& url);
  void OpenWindow(BrowserBase* target, const std::wstring& url, bool legacy, bool clicked);
  void ShowDialog(BrowserBase* target, const PageAction& action);

  bool FireBeforeNavigate2(BrowserBase* target, const std::wstring& url);
  void FireUrlEvent(DISPID id, BrowserBase* target, const std::wstring& url);
  bool FireNewWindow(BrowserBase* target, const std::wstring& url, bool legacy, bool clicked);

  LONG m_refs = 1;
  bool m_closed = false;
  HWND m_messageWindow = nullptr;
  HWND m_view = nullptr;  // the in-place window, while in-place active
  Ref<IOleClientSite> m_clientSite;
  Ref<IOleInPlaceSite> m_inPlaceSite;
  Ref<EventPoint> m_events;
  SIZEL m_extent = {0, 0};

  std::deque<Request> m_queue;
  bool m_stepPosted = false;
  bool m_frontCommitted = false;  // the front request's first step is done
  DWORD m_loadAt = 0;             // tick count before which the front page does not load
  std::wstring m_loadGate;        // a file that must exist before the front page loads
  bool m_heldLogged = false;      // the front page's "held" line is written
  unsigned m_nextSerial = 1;
};

// The DWebBrowserEvents2 connection point. Sinks are held (counted) from
// Advise to Unadvise, or until the control goes.
class EventPoint final : public IConnectionPoint, private LiveObject {
 public:
  explicit EventPoint(IConnectionPointContainer* container) : m_container(container) {}

  // The sinks connected now, for one event (a copy: a handler may unadvise).
  std::vector<Ref<IDispatch>> Sinks() const;
  // The control is going: drops the sinks and the way back to it.
  void Clear();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  ~EventPoint() = default;

  LONG m_refs = 1;
  IConnectionPointContainer* m_container;  // not counted: the control owns the point
  std::vector<std::pair<DWORD, Ref<IDispatch>>> m_sinks;
  DWORD m_nextCookie = 1;
};

}  // namespace stand_in
