/*
 * Answers a host's script calls from the scenario instead of running any script. The host takes
 * the window object from Document::get_Script, turns a function name into an id with GetIDsOfNames
 * and calls it with Invoke, which logs the call and returns the result the scenario prescribes.
 * Show swaps the page behind the window, so names and ids are valid for the page shown at that
 * moment, while a Document keeps the URL it was made with.
 */
#include "document.h"

namespace stand_in {

ScriptWindow::ScriptWindow(std::wstring browserName, std::shared_ptr<const Scenario> scenario)
    : m_browserName(std::move(browserName)), m_scenario(std::move(scenario)) {}

// m_page points into the scenario, which m_scenario keeps alive. While it is null, every name is
// unknown and every Invoke fails. Ids are positions in the page, so one obtained before this call
// may select a different function afterwards; look names up again after a navigation.
void ScriptWindow::Show(const std::wstring& url) {
  m_url = url;
  m_page = m_scenario->Find(url);
}

STDMETHODIMP ScriptWindow::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ScriptWindow::AddRef() { return InterlockedIncrement(&m_refs); }

STDMETHODIMP_(ULONG) ScriptWindow::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP ScriptWindow::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP ScriptWindow::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Only names[0] can match, exactly and with case; further names would be named arguments, which
// are not supported. Asking for a known function plus one argument name fills ids[0], leaves
// ids[1] at DISPID_UNKNOWN and still returns DISP_E_UNKNOWNNAME.
STDMETHODIMP ScriptWindow::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const std::wstring name = names[0] ? names[0] : L"";
  if (m_page) {
    for (size_t i = 0; i < m_page->functions.size(); ++i) {
      if (m_page->functions[i].name == name) {
        ids[0] = static_cast<DISPID>(i + 1);
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
      }
    }
  }
  Log(L"script-missing " + m_browserName + L" " + m_url + L" " + name);
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP ScriptWindow::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* excepInfo, UINT*) {
  if (!params) return E_INVALIDARG;
  // Testing for less than 1 first keeps a negative id from becoming a huge size_t. With three
  // functions, ids 1 to 3 pass and id 3 selects index 2.
  if (!m_page || id < 1 || static_cast<size_t>(id) > m_page->functions.size()) {
    return DISP_E_MEMBERNOTFOUND;
  }
  // A bit test, so a call flagged as both method and property get is accepted, while a plain
  // property get is not.
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  const PageFunction& function = m_page->functions[static_cast<size_t>(id - 1)];
  // Logged before the result is chosen, so calls that end in a script error appear as well.
  Log(L"script " + m_browserName + L" " + m_url + L" " + FormatCall(function.name, params));
  switch (function.result) {
    case PageFunction::Result::Nothing:
      if (result) VariantInit(result);
      return S_OK;
    case PageFunction::Result::Text:
      if (result) {
        VariantInit(result);
        V_VT(result) = VT_BSTR;
        // The string now belongs to the caller, who frees it by clearing the variant.
        V_BSTR(result) = SysAllocString(function.text.c_str());
      }
      return S_OK;
    case PageFunction::Result::Fails:
      if (excepInfo) {
        *excepInfo = EXCEPINFO{};
        // The caller frees these strings. Without an excepInfo the error shows only in the return
        // code.
        excepInfo->bstrSource = SysAllocString(L"stand-in script");
        excepInfo->bstrDescription = SysAllocString(L"the function throws");
        excepInfo->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
  }
  return E_UNEXPECTED;
}

Document::Document(std::wstring browserName, std::wstring url, ScriptWindow* window)
    : m_browserName(std::move(browserName)), m_url(std::move(url)), m_window(window) {}

// ICustomDoc is a separate base with its own pointer; the other interfaces, IUnknown included,
// share the IHTMLDocument2 one.
STDMETHODIMP Document::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IHTMLDocument) ||
      riid == __uuidof(IHTMLDocument2)) {
    *ppv = static_cast<IHTMLDocument2*>(this);
  } else if (riid == __uuidof(ICustomDoc)) {
    *ppv = static_cast<ICustomDoc*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) Document::AddRef() { return InterlockedIncrement(&m_refs); }

STDMETHODIMP_(ULONG) Document::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP Document::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
STDMETHODIMP Document::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP Document::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
STDMETHODIMP Document::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP Document::get_Script(IDispatch** script) {
  if (!script) return E_POINTER;
  *script = m_window.get();
  m_window->AddRef();
  return S_OK;
}

STDMETHODIMP Document::get_URL(BSTR* url) {
  if (!url) return E_POINTER;
  *url = SysAllocString(m_url.c_str());
  // An empty URL still yields an allocated, empty string, so null here means that memory ran out.
  return *url ? S_OK : E_OUTOFMEMORY;
}

// A new handler replaces the earlier one, and null removes it, which the log marks with "none".
STDMETHODIMP Document::SetUIHandler(IDocHostUIHandler* handler) {
  Log(L"sethandler " + m_browserName + L" " + m_url + (handler ? L"" : L" none"));
  m_handler = handler;
  return S_OK;
}

}  // namespace stand_in
