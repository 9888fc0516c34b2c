// The page side of the stand-in: a document object per navigation and one
// script window object per browser (top level or frame).
//
// Like the real control, a browser's window object outlives its documents:
// a document handed out before a navigation still answers get_Script with
// the browser's window, whose names resolve against the page the browser
// shows now. A host that keeps an early document (the game window does)
// therefore reaches the functions of later pages.
#pragma once

#include <mshtmhst.h>
#include <mshtml.h>

#include <memory>
#include <string>

#include "module.h"
#include "scenario.h"

namespace stand_in {

class ScriptWindow final : public IDispatch, private LiveObject {
 public:
  ScriptWindow(std::wstring browserName, std::shared_ptr<const Scenario> scenario);

  // The page the browser shows from now on.
  void Show(const std::wstring& url);

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  // A function the current page defines gets dispatch id 1 + its index in
  // the page; any other name fails with DISP_E_UNKNOWNNAME (logged).
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  // Calls are logged with their arguments; the function's result follows
  // the scenario (nothing, a text, or a script error: DISP_E_EXCEPTION).
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excepInfo, UINT* argErr) override;

 private:
  ~ScriptWindow() = default;

  LONG m_refs = 1;
  std::wstring m_browserName;
  std::shared_ptr<const Scenario> m_scenario;
  std::wstring m_url;
  const Page* m_page = nullptr;
};

class Document final : public IHTMLDocument2, public ICustomDoc, private LiveObject {
 public:
  Document(std::wstring browserName, std::wstring url, ScriptWindow* window);

  const std::wstring& Url() const { return m_url; }
  // The handler a host installed (no reference added), or null.
  IDocHostUIHandler* UiHandler() const { return m_handler.get(); }

  // IUnknown, IDispatch (the document's own dispatch is not scriptable here)
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IHTMLDocument, IHTMLDocument2: the two members a host uses.
  STDMETHODIMP get_Script(IDispatch** script) override;
  STDMETHODIMP get_URL(BSTR* url) override;
#define STAND_IN_STUB(name, ...) \
  STDMETHODIMP name(__VA_ARGS__) override { return E_NOTIMPL; }
#include "html_document_stubs.inc"
#undef STAND_IN_STUB

  // ICustomDoc
  STDMETHODIMP SetUIHandler(IDocHostUIHandler* handler) override;

 private:
  ~Document() = default;

  LONG m_refs = 1;
  std::wstring m_browserName;
  std::wstring m_url;
  Ref<ScriptWindow> m_window;
  Ref<IDocHostUIHandler> m_handler;
};

}  // namespace stand_in
