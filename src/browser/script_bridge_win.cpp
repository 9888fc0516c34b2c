// The documents' window.external objects and their hub (script_bridge_win.h):
// a JsCallClient call's DISPPARAMS decoded into ScriptArgs, in script order.
#include "browser/script_bridge_win.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

ScriptArg ToScriptArg(const VARIANT& v) {
  ScriptArg arg;
  switch (V_VT(&v)) {
    case VT_INT:
      arg.kind = ScriptArgKind::Integer;
      arg.bits = static_cast<uint32_t>(V_INT(&v));
      break;
    case VT_UINT:
      arg.kind = ScriptArgKind::Unsigned;
      arg.bits = V_UINT(&v);
      break;
    case VT_BSTR:
      arg.kind = ScriptArgKind::String;
      if (V_BSTR(&v))
        arg.text.assign(reinterpret_cast<const char16_t*>(V_BSTR(&v)), ::SysStringLen(V_BSTR(&v)));
      break;
    default:
      break;
  }
  return arg;
}

}  // namespace

// ---- ClientCall ----------------------------------------------------------

HRESULT ClientCall::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ClientCall::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG ClientCall::Release() {
  const LONG now = ::InterlockedDecrement(&m_refs);
  if (now == 0) delete this;
  return static_cast<ULONG>(now);
}

HRESULT ClientCall::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT ClientCall::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ClientCall::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT ClientCall::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---- GameDialogCallback --------------------------------------------------

GameDialogCallback::GameDialogCallback(ScriptBridge* bridge, std::u16string documentUrl) noexcept
    : m_bridge(bridge), m_documentUrl(std::move(documentUrl)) {
  if (m_bridge) m_bridge->AddRef();
}

GameDialogCallback::~GameDialogCallback() {
  if (m_bridge) m_bridge->Release();
}

HRESULT GameDialogCallback::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0 || !names[0]) return E_NOTIMPL;
  if (std::wcscmp(names[0], L"JsCallClient") != 0) return E_NOTIMPL;
  ids[0] = kJsCallClientId;
  return S_OK;
}

HRESULT GameDialogCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) {
  if (id != kJsCallClientId || !m_bridge || !params) return S_OK;
  // Decoding and running a command allocate; nothing may unwind into the
  // page's script engine, so out of memory makes the call do nothing.
  try {
    m_bridge->Call(m_documentUrl, *params);
  } catch (...) {
  }
  return S_OK;
}

// ---- ScriptBridge --------------------------------------------------------

ScriptBridge* ScriptBridge::Create(PageHostEvents& events) { return new (std::nothrow) ScriptBridge(events); }

void ScriptBridge::Release() {
  if (--m_refs == 0) delete this;
}

void ScriptBridge::Call(const std::u16string& documentUrl, const DISPPARAMS& params) {
  if (!m_events || params.cArgs == 0 || !params.rgvarg) return;
  // Arguments arrive last first.
  std::vector<ScriptArg> args;
  args.reserve(params.cArgs);
  for (UINT i = params.cArgs; i-- > 0;) args.push_back(ToScriptArg(params.rgvarg[i]));
  m_events->OnBridgeCall(documentUrl, args);
}

IDispatch* ScriptBridge::ExternalForDocument(const std::wstring& documentUrl) {
  return new (std::nothrow) GameDialogCallback(
      this, std::u16string(reinterpret_cast<const char16_t*>(documentUrl.data()), documentUrl.size()));
}
