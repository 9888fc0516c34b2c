#include "browser.h"

#include "control.h"

namespace stand_in {

namespace {

struct NamedId {
  const wchar_t* name;
  DISPID id;
};
const NamedId kDispatchIds[] = {
    {L"Navigate", 104}, {L"Document", 203}, {L"LocationURL", 211}, {L"Silent", 551}};

// A VARIANT argument as text (by value or by reference); false when it has
// no text form.
bool VariantText(const VARIANT* in, std::wstring* out) {
  // The conversion works on a copy, which leaves the caller's argument as it was; VariantCopyInd
  // also follows a by-reference value to what it points at.
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantCopyInd(&copy, const_cast<VARIANT*>(in)))) return false;
  const bool ok = SUCCEEDED(VariantChangeType(&copy, &copy, 0, VT_BSTR));
  // A null BSTR is a valid empty string, and the explicit length keeps embedded null characters.
  if (ok) *out = V_BSTR(&copy) ? std::wstring(V_BSTR(&copy), SysStringLen(V_BSTR(&copy))) : L"";
  VariantClear(&copy);
  return ok;
}

}  // namespace

BrowserBase::BrowserBase(Control* control, std::wstring name, std::shared_ptr<const Scenario> scenario)
    : m_control(control), m_name(std::move(name)), m_scenario(std::move(scenario)) {
  // The window comes first because the document is given a pointer to it. Both use the members, as
  // the parameters have been moved from.
  m_window = Ref<ScriptWindow>::Adopt(new ScriptWindow(m_name, m_scenario));
  m_document = Ref<Document>::Adopt(new Document(m_name, L"", m_window.get()));
}

BrowserBase::~BrowserBase() = default;

void BrowserBase::Commit(const std::wstring& url) {
  // A host may still hold a frame of the old page. Disconnecting it before letting go makes its
  // later navigation requests fail instead of reaching the control.
  for (auto& frame : m_frames) frame->Disconnect();
  m_frames.clear();
  m_url = url;
  // The script window object is kept across pages and only shown the new URL, while the document
  // is replaced.
  m_window->Show(url);
  m_document = Ref<Document>::Adopt(new Document(m_name, url, m_window.get()));
}

void BrowserBase::AddFrame(FrameBrowser* frame) { m_frames.emplace_back(frame); }

void BrowserBase::Disconnect() {
  m_control = nullptr;
  m_kept.reset();
  for (auto& frame : m_frames) frame->Disconnect();
  m_frames.clear();
  // The documents hold the host's UI handler: a closed control lets go of
  // them even while the host still holds this browser.
  m_document = Ref<Document>::Adopt(new Document(m_name, L"", m_window.get()));
}

STDMETHODIMP BrowserBase::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP BrowserBase::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP BrowserBase::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // Only names[0] is looked up, ignoring case; further names would be parameter names, which stay
  // unknown. "navigate" alone gives 104 and S_OK, while "navigate" with "URL" gives {104,
  // DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (const NamedId& entry : kDispatchIds) {
    if (names[0] && _wcsicmp(names[0], entry.name) == 0) {
      ids[0] = entry.id;
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP BrowserBase::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO*, UINT* argErr) {
  if (!params) return E_INVALIDARG;
  // Cleared up front, so that a call refused below leaves the result empty rather than
  // uninitialised.
  if (result) VariantInit(result);
  const bool get = (flags & DISPATCH_PROPERTYGET) != 0;
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  switch (id) {
    case 104: {  // Navigate(URL, [Flags], [TargetFrameName], [PostData], [Headers])
      if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
      if (params->cArgs < 1 || params->cArgs > 5) return DISP_E_BADPARAMCOUNT;
      std::wstring url;
      // Dispatch arguments are stored last to first, so the URL is at the highest index: with URL
      // and Flags given, cArgs is 2 and the URL is rgvarg[1]. The optional arguments are accepted
      // but not used.
      if (!VariantText(&params->rgvarg[params->cArgs - 1], &url)) {
        if (argErr) *argErr = params->cArgs - 1;
        return DISP_E_TYPEMISMATCH;
      }
      BSTR bstr = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
      const HRESULT hr = Navigate(bstr, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(bstr);
      return hr;
    }
    case 203:  // Document
      if (!get) return DISP_E_MEMBERNOTFOUND;
      if (!result) return E_INVALIDARG;
      V_VT(result) = VT_DISPATCH;
      return get_Document(&V_DISPATCH(result));
    case 211:  // LocationURL
      if (!get) return DISP_E_MEMBERNOTFOUND;
      if (!result) return E_INVALIDARG;
      V_VT(result) = VT_BSTR;
      return get_LocationURL(&V_BSTR(result));
    case 551:  // Silent
      // Put is tested before get, so a call carrying both flags sets the property.
      if (put) {
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT value;
        VariantInit(&value);
        // Other types are coerced, for example the integer 1 to VARIANT_TRUE. A VT_BOOL owns no
        // memory, so value needs no VariantClear.
        if (FAILED(VariantChangeType(&value, &params->rgvarg[0], 0, VT_BOOL))) {
          if (argErr) *argErr = 0;
          return DISP_E_TYPEMISMATCH;
        }
        return put_Silent(V_BOOL(&value));
      }
      if (!get) return DISP_E_MEMBERNOTFOUND;
      if (!result) return E_INVALIDARG;
      V_VT(result) = VT_BOOL;
      return get_Silent(&V_BOOL(result));
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

STDMETHODIMP BrowserBase::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (!m_control) return E_FAIL;
  // S_OK means the request was handed over, not that the page has loaded; m_url changes only in
  // Commit. A null url is passed on as an empty string, whereas Navigate2 refuses a null pointer.
  m_control->RequestNavigation(this, url ? std::wstring(url, SysStringLen(url)) : L"");
  return S_OK;
}

STDMETHODIMP BrowserBase::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  std::wstring text;
  if (!url || !VariantText(url, &text)) return E_INVALIDARG;
  if (!m_control) return E_FAIL;
  m_control->RequestNavigation(this, text);
  return S_OK;
}

STDMETHODIMP BrowserBase::Refresh() {
  if (!m_control) return E_FAIL;
  // Before the first commit there is no page to load again, and the call succeeds without a
  // request.
  if (!m_url.empty()) m_control->RequestNavigation(this, m_url);
  return S_OK;
}

STDMETHODIMP BrowserBase::Stop() {
  if (m_control) m_control->CancelNavigations(this);
  return S_OK;
}

STDMETHODIMP BrowserBase::get_Document(IDispatch** document) {
  if (!document) return E_POINTER;
  // QueryInterface adds a reference, which the caller must release.
  return m_document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
}

STDMETHODIMP BrowserBase::get_LocationURL(BSTR* url) {
  if (!url) return E_POINTER;
  *url = SysAllocStringLen(m_url.data(), static_cast<UINT>(m_url.size()));
  return *url ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP BrowserBase::get_Busy(VARIANT_BOOL* busy) {
  if (!busy) return E_POINTER;
  *busy = (m_control && m_control->IsBusy()) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP BrowserBase::get_ReadyState(READYSTATE* state) {
  // Busy state belongs to the whole control, so a frame and the top browser give the same answer,
  // and only two of the READYSTATE values occur.
  if (!state) return E_POINTER;
  *state = (m_control && m_control->IsBusy()) ? READYSTATE_LOADING : READYSTATE_COMPLETE;
  return S_OK;
}

STDMETHODIMP BrowserBase::get_Silent(VARIANT_BOOL* silent) {
  if (!silent) return E_POINTER;
  *silent = m_silent ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP BrowserBase::put_Silent(VARIANT_BOOL silent) {
  m_silent = silent != VARIANT_FALSE;
  Log(L"silent " + m_name + (m_silent ? L" true" : L" false"));
  return S_OK;
}

STDMETHODIMP BrowserBase::get_RegisterAsDropTarget(VARIANT_BOOL* registered) {
  if (!registered) return E_POINTER;
  *registered = m_dropTarget ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP BrowserBase::put_RegisterAsDropTarget(VARIANT_BOOL registered) {
  m_dropTarget = registered != VARIANT_FALSE;
  Log(L"droptarget " + m_name + (m_dropTarget ? L" true" : L" false"));
  return S_OK;
}

STDMETHODIMP FrameBrowser::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // These interfaces form one inheritance chain, so a single pointer serves them all and IUnknown
  // keeps the same identity for each query.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser ||
      riid == IID_IWebBrowserApp || riid == IID_IWebBrowser2) {
    *ppv = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) FrameBrowser::Release() {
  // The count is kept in a local because m_refs no longer exists after the delete.
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

}  // namespace stand_in
