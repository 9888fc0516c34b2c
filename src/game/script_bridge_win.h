// The game page's script bridge on the Win32 side: the object each document
// sees as window.external, and the hub that links those objects to the game
// window.
//
// Every document (the game page, each of its frames, every page a link leads
// to) gets an external object of its own, made when the document is
// committed, that knows whether that document may use the bridge
// (BridgePolicy, from the URL the window was opened on and [global]
// bridgeHosts). A call from any other document does nothing at all, so an
// advertising or payment frame can neither close nor restart the client,
// change its links nor read the player's identity; and since the verdict
// belongs to the object, a frame has no way to borrow another document's.
//
// Lifetimes: documents may release their external objects at any time, also
// after the window is gone. The objects are reference-counted and free
// themselves; they reach the window only through the ScriptBridge hub, which
// they keep alive and which the window detaches before it goes, so a late
// call finds no window and does nothing.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "browser/web_origin.h"
#include "browser/web_ui_controller_win.h"

class CGameDialog;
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
// from an allowed document hands its arguments to the game window the hub
// serves; from any other document it is ignored. The name is answered
// either way, so a refused page sees a method that does nothing rather than
// a script error.
class GameDialogCallback : public ClientCall {
 public:
  static constexpr DISPID kJsCallClientId = 100;

  // Holds a reference to bridge.
  GameDialogCallback(ScriptBridge* bridge, bool allowed) noexcept;

  bool Allowed() const { return m_allowed; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

 protected:
  ~GameDialogCallback() override;

 private:
  ScriptBridge* m_bridge;
  const bool m_allowed;
};

// The hub between the documents' external objects and the game window.
// Reference-counted on the window's thread (documents call only there).
class ScriptBridge final : public ExternalProvider {
 public:
  // Serves dialog until Detach. One reference for the caller.
  static ScriptBridge* Create(CGameDialog* dialog);
  void AddRef() { ++m_refs; }
  void Release();

  void SetPolicy(BridgePolicy policy) { m_policy = std::move(policy); }
  // Where calls find the window to serve (the application's m_pGameDlg):
  // while the slot holds null they do nothing. Without a slot, the dialog.
  void SetTarget(CGameDialog* const* slot) { m_target = slot; }
  // The window is going: every later call does nothing.
  void Detach() { m_dialog = nullptr; }

  // The window a call from an allowed document goes to now, or null.
  CGameDialog* Target() const;
  bool Allows(const std::wstring& documentUrl) const;

  // ExternalProvider: a new GameDialogCallback with the document's verdict.
  IDispatch* ExternalForDocument(const std::wstring& documentUrl) override;

 private:
  explicit ScriptBridge(CGameDialog* dialog) : m_dialog(dialog) {}
  ~ScriptBridge() = default;

  long m_refs = 1;
  CGameDialog* m_dialog;
  CGameDialog* const* m_target = nullptr;
  BridgePolicy m_policy;
};
