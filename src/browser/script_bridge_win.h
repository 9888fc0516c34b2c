// The script bridge of the system's web browser control: the object each
// document sees as window.external, and the hub that links those objects to
// the page host's listener (page_host_mshtml_win.h).
//
// Every document (the game page, each of its frames, every page a link leads
// to) gets an external object of its own, made when the document is
// committed, that remembers the URL of the document it was made for. A call
// reports that URL, never the URL its frame shows at the time of the call:
// the listener judges it (BridgePolicy), so a frame has no way to borrow
// another document's standing.
//
// Lifetimes: documents may release their external objects at any time, also
// after the window is gone. The objects are reference-counted and free
// themselves; they reach the listener only through the ScriptBridge hub,
// which they keep alive and which the host detaches before it goes, so a
// late call finds nobody and does nothing.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <string>

#include "browser/page_host.h"
#include "browser/web_ui_controller_win.h"

class ScriptBridge;

// ClientCall: the base of the objects page script can call into (an
// IDispatch with nothing callable yet: reference counting and the dispatch
// boilerplate). Starts with one reference, its creator's, and frees itself
// at zero. The name is the one the system's documentation gives it.
class ClientCall : public IDispatch {
 public:
  ClientCall() noexcept = default;
  ClientCall(const ClientCall&) = delete;
  ClientCall& operator=(const ClientCall&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

 protected:
  virtual ~ClientCall() = default;

 private:
  volatile LONG m_refs = 1;
};

// window.external of one document: JsCallClient (dispatch id 100). A call
// hands its decoded arguments and the document's URL to the hub's listener.
// The name is answered for every document, so a refused page sees a method
// that does nothing rather than a script error.
class GameDialogCallback : public ClientCall {
 public:
  static constexpr DISPID kJsCallClientId = 100;

  // Holds a reference to bridge.
  GameDialogCallback(ScriptBridge* bridge, std::u16string documentUrl) noexcept;

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

 protected:
  ~GameDialogCallback() override;

 private:
  ScriptBridge* m_bridge;
  const std::u16string m_documentUrl;
};

// The hub between the documents' external objects and the listener.
// Reference-counted on the window's thread (documents call only there).
class ScriptBridge final : public ExternalProvider {
 public:
  // Serves events until Detach. One reference for the caller; null when out
  // of memory.
  static ScriptBridge* Create(PageHostEvents& events);
  void AddRef() { ++m_refs; }
  void Release();

  // The host is going: every later call does nothing.
  void Detach() { m_events = nullptr; }
  // A call of JsCallClient from the document at documentUrl.
  void Call(const std::u16string& documentUrl, const DISPPARAMS& params);

  // ExternalProvider: a new GameDialogCallback bound to the document.
  IDispatch* ExternalForDocument(const std::wstring& documentUrl) override;

 private:
  explicit ScriptBridge(PageHostEvents& events) : m_events(&events) {}
  ~ScriptBridge() = default;

  long m_refs = 1;
  PageHostEvents* m_events;
};
