// IWebBrowser2 as the stand-in implements it, for the control itself and for
// the browser of each frame: navigation requests go to the control's
// navigation queue (control.h); the document, location, Silent and
// RegisterAsDropTarget properties come from the browser's own state. Members a host does not use
// answer E_NOTIMPL.
#pragma once

#include <exdisp.h>

#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "module.h"
#include "scenario.h"

namespace stand_in {

class Control;
class FrameBrowser;

class BrowserBase : public IWebBrowser2 {
 public:
  // "top" for the control, the frame's name for a frame: how the log names
  // this browser.
  const std::wstring& Name() const { return m_name; }
  const std::wstring& Url() const { return m_url; }
  // Never null: a browser starts with an empty document, like the real
  // control before its first navigation.
  Document* CurrentDocument() const { return m_document.get(); }
  Control* OwnerControl() const { return m_control; }

  // The navigation to url has been accepted: a new document, the window
  // object shows the new page, the old page's frames are gone.
  void Commit(const std::wstring& url);
  void AddFrame(FrameBrowser* frame);
  // The frames of the page shown now, in the page's order.
  const std::vector<Ref<FrameBrowser>>& Frames() const { return m_frames; }
  // A window.external a script of this browser holds on to (keep-external);
  // it outlives the page it came from, until the control closes.
  void Keep(IDispatch* external) { m_kept = external; }
  IDispatch* Kept() const { return m_kept.get(); }
  // The control is closing: requests made through this browser (or its
  // frames) from now on are refused, and the documents are let go.
  void Disconnect();

  // IDispatch: the dispatch ids of the control's type library that a host
  // uses (Navigate 104, Document 203, LocationURL 211, Silent 551).
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT* argErr) override;

  // IWebBrowser2: implemented
  STDMETHODIMP Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
  STDMETHODIMP Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP Refresh2(VARIANT*) override { return Refresh(); }
  STDMETHODIMP Stop() override;
  STDMETHODIMP get_Document(IDispatch** document) override;
  STDMETHODIMP get_LocationName(BSTR* name) override { return get_LocationURL(name); }
  STDMETHODIMP get_LocationURL(BSTR* url) override;
  STDMETHODIMP get_Busy(VARIANT_BOOL* busy) override;
  STDMETHODIMP get_ReadyState(READYSTATE* state) override;
  STDMETHODIMP get_Silent(VARIANT_BOOL* silent) override;
  STDMETHODIMP put_Silent(VARIANT_BOOL silent) override;
  STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL* registered) override;
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL registered) override;
  // Whether a file dropped on it navigates it (true until a host says not).
  bool RegisteredAsDropTarget() const { return m_dropTarget; }

  // IWebBrowser2: not used by hosts
#define STAND_IN_STUB(name, ...) \
  STDMETHODIMP name(__VA_ARGS__) override { return E_NOTIMPL; }
  STAND_IN_STUB(GoBack)
  STAND_IN_STUB(GoForward)
  STAND_IN_STUB(GoHome)
  STAND_IN_STUB(GoSearch)
  STAND_IN_STUB(get_Application, IDispatch**)
  STAND_IN_STUB(get_Parent, IDispatch**)
  STAND_IN_STUB(get_Container, IDispatch**)
  STAND_IN_STUB(get_TopLevelContainer, VARIANT_BOOL*)
  STAND_IN_STUB(get_Type, BSTR*)
  STAND_IN_STUB(get_Left, LONG*)
  STAND_IN_STUB(put_Left, LONG)
  STAND_IN_STUB(get_Top, LONG*)
  STAND_IN_STUB(put_Top, LONG)
  STAND_IN_STUB(get_Width, LONG*)
  STAND_IN_STUB(put_Width, LONG)
  STAND_IN_STUB(get_Height, LONG*)
  STAND_IN_STUB(put_Height, LONG)
  STAND_IN_STUB(Quit)
  STAND_IN_STUB(ClientToWindow, int*, int*)
  STAND_IN_STUB(PutProperty, BSTR, VARIANT)
  STAND_IN_STUB(GetProperty, BSTR, VARIANT*)
  STAND_IN_STUB(get_Name, BSTR*)
  STAND_IN_STUB(get_HWND, SHANDLE_PTR*)
  STAND_IN_STUB(get_FullName, BSTR*)
  STAND_IN_STUB(get_Path, BSTR*)
  STAND_IN_STUB(get_Visible, VARIANT_BOOL*)
  STAND_IN_STUB(put_Visible, VARIANT_BOOL)
  STAND_IN_STUB(get_StatusBar, VARIANT_BOOL*)
  STAND_IN_STUB(put_StatusBar, VARIANT_BOOL)
  STAND_IN_STUB(get_StatusText, BSTR*)
  STAND_IN_STUB(put_StatusText, BSTR)
  STAND_IN_STUB(get_ToolBar, int*)
  STAND_IN_STUB(put_ToolBar, int)
  STAND_IN_STUB(get_MenuBar, VARIANT_BOOL*)
  STAND_IN_STUB(put_MenuBar, VARIANT_BOOL)
  STAND_IN_STUB(get_FullScreen, VARIANT_BOOL*)
  STAND_IN_STUB(put_FullScreen, VARIANT_BOOL)
  STAND_IN_STUB(QueryStatusWB, OLECMDID, OLECMDF*)
  STAND_IN_STUB(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
  STAND_IN_STUB(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
  STAND_IN_STUB(get_Offline, VARIANT_BOOL*)
  STAND_IN_STUB(put_Offline, VARIANT_BOOL)
  STAND_IN_STUB(get_RegisterAsBrowser, VARIANT_BOOL*)
  STAND_IN_STUB(put_RegisterAsBrowser, VARIANT_BOOL)
  STAND_IN_STUB(get_TheaterMode, VARIANT_BOOL*)
  STAND_IN_STUB(put_TheaterMode, VARIANT_BOOL)
  STAND_IN_STUB(get_AddressBar, VARIANT_BOOL*)
  STAND_IN_STUB(put_AddressBar, VARIANT_BOOL)
  STAND_IN_STUB(get_Resizable, VARIANT_BOOL*)
  STAND_IN_STUB(put_Resizable, VARIANT_BOOL)
#undef STAND_IN_STUB

 protected:
  BrowserBase(Control* control, std::wstring name, std::shared_ptr<const Scenario> scenario);
  virtual ~BrowserBase();

  const std::shared_ptr<const Scenario>& GetScenario() const { return m_scenario; }

 private:
  Control* m_control;  // not counted: the control owns its frames; null once closed
  std::wstring m_name;
  std::shared_ptr<const Scenario> m_scenario;
  std::wstring m_url;
  bool m_silent = false;
  bool m_dropTarget = true;
  Ref<ScriptWindow> m_window;
  Ref<Document> m_document;
  std::vector<Ref<FrameBrowser>> m_frames;
  Ref<IDispatch> m_kept;
};

// The browser of one frame of a page. A host sees it as the pDisp of the
// frame's navigation events.
class FrameBrowser final : public BrowserBase, private LiveObject {
 public:
  FrameBrowser(Control* control, std::wstring name, std::shared_ptr<const Scenario> scenario)
      : BrowserBase(control, std::move(name), std::move(scenario)) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override;

 private:
  ~FrameBrowser() override = default;
  LONG m_refs = 1;
};

}  // namespace stand_in
