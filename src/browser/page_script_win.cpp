#include "browser/page_script_win.h"

#include <string>

#include "browser/script_arguments.h"
#include "platform/text_win.h"

namespace {

BSTR AnsiToBstr(const char* text) {
  const std::wstring wide = AnsiToWide(text);
  return ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Frees a BSTR on every way out of a call.
class BstrHolder {
 public:
  explicit BstrHolder(BSTR bstr) : m_bstr(bstr) {}
  ~BstrHolder() { ::SysFreeString(m_bstr); }
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  BSTR* address() { return &m_bstr; }
  explicit operator bool() const { return m_bstr != nullptr; }

 private:
  BSTR m_bstr;
};

}  // namespace

CPageScript::CPageScript() noexcept {
  // ClearArguments runs VariantClear on these slots before their first use, which needs a valid
  // type in them.
  for (VARIANT& arg : m_args) ::VariantInit(&arg);
}

CPageScript::~CPageScript() = default;

bool CPageScript::AttachDocument(IDispatch* pDisp) {
  if (!pDisp) return false;
  m_document.reset();
  ComPtr<IDispatch> held(pDisp);
  return SUCCEEDED(held.As(IID_IHTMLDocument2, &m_document)) && m_document;
}

bool CPageScript::GetScriptDispatch(ComPtr<IDispatch>* script) {
  if (!script) return false;
  script->reset();
  if (!m_document) return false;
  return SUCCEEDED(m_document->get_Script(script->addressof())) && *script;
}

void CPageScript::ClearArguments() {
  for (VARIANT& arg : m_args) {
    ::VariantClear(&arg);
    ::VariantInit(&arg);
  }
}

bool CPageScript::CallScriptFunction(const char* name, VARIANT* result, char* args) {
  ComPtr<IDispatch> script;
  if (!name || !GetScriptDispatch(&script)) return false;

  BstrHolder bstrName(AnsiToBstr(name));
  if (!bstrName) return false;
  DISPID dispId = DISPID_UNKNOWN;
  // The lookup comes before the split, so an unknown function name leaves args unchanged.
  if (FAILED(script->GetIDsOfNames(IID_NULL, bstrName.address(), 1, LOCALE_SYSTEM_DEFAULT, &dispId))) {
    return false;
  }

  char* tokens[kMaxArguments];
  const int count = SplitScriptArguments(args, tokens, kMaxArguments);
  if (count < 0) return false;

  // From here on every way out goes through ClearArguments.
  ClearArguments();
  for (int i = 0; i < count; ++i) {
    // For "5:abc,def" count is 2: "5" goes to m_args[1] and "abc,def" to m_args[0].
    VARIANT& arg = m_args[count - 1 - i];  // the dispatch convention: last argument first
    V_BSTR(&arg) = AnsiToBstr(tokens[i]);
    if (!V_BSTR(&arg)) {
      ClearArguments();
      return false;
    }
    // The type is set only once the string exists. Until then the slot is VT_EMPTY, so clearing
    // after a failed allocation frees just the earlier strings.
    V_VT(&arg) = VT_BSTR;
  }
  DISPPARAMS params = {m_args, nullptr, static_cast<UINT>(count), 0};

  VARIANT value;
  ::VariantInit(&value);
  // Zeroed, so that without an exception the frees below get null pointers, which SysFreeString
  // ignores.
  EXCEPINFO excepInfo = {};
  UINT argErr = 0xFFFFFFFF;
  const HRESULT hr =
      script->Invoke(dispId, IID_NULL, 0, DISPATCH_METHOD, &params, &value, &excepInfo, &argErr);
  ClearArguments();
  // The exception record is not examined, but its strings are ours.
  ::SysFreeString(excepInfo.bstrSource);
  ::SysFreeString(excepInfo.bstrDescription);
  ::SysFreeString(excepInfo.bstrHelpFile);
  if (FAILED(hr)) {
    ::VariantClear(&value);
    return false;
  }
  // A failed copy returns false although the page function has already run.
  const bool copied = !result || SUCCEEDED(::VariantCopy(result, &value));
  ::VariantClear(&value);
  return copied;
}
