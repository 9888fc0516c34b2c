#include "browser/web_browser_win.h"

#include "platform/text_win.h"

namespace {

constexpr DISPID kDispIdNavigate = 104;
constexpr DISPID kDispIdDocument = 203;
constexpr DISPID kDispIdSilent = 551;

// CGID_DocHostCommandHandler (mshtmhst.h), the group of the commands the
// browser's documents send their host; no import library defines it.
constexpr GUID kDocHostCommands = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// Owns a BSTR made from text in the system code page.
class AnsiBstr {
 public:
  explicit AnsiBstr(const char* text) {
    const std::wstring wide = AnsiToWide(text ? text : "");
    // Stays null if memory runs out, which Navigate checks for.
    m_bstr = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  ~AnsiBstr() { ::SysFreeString(m_bstr); }
  AnsiBstr(const AnsiBstr&) = delete;
  AnsiBstr& operator=(const AnsiBstr&) = delete;
  BSTR get() const { return m_bstr; }

 private:
  BSTR m_bstr;
};

}  // namespace

CWebBrowser::~CWebBrowser() = default;

BOOL CWebBrowser::Create(const char* windowName, DWORD style, const RECT& rect, Window* parent, UINT id) {
  const std::wstring name = AnsiToWide(windowName ? windowName : "");
  return CreateControl(CLSID_WebBrowser, name.c_str(), style, rect, parent, id, &DIID_DWebBrowserEvents2)
             ? TRUE
             : FALSE;
}

HRESULT CWebBrowser::Navigate(const char* url) {
  AnsiBstr bstr(url);
  if (!bstr.get()) return E_OUTOFMEMORY;
  VARIANT args[5];
  ::VariantInit(&args[0]);
  V_VT(&args[0]) = VT_BSTR;
  V_BSTR(&args[0]) = bstr.get();  // still owned by bstr
  for (int i = 1; i < 5; ++i) {
    ::VariantInit(&args[i]);
    V_VT(&args[i]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[i]) = nullptr;
  }
  return InvokeHelper(kDispIdNavigate, DISPATCH_METHOD, VT_EMPTY, nullptr, args, 5);
}

ComPtr<IDispatch> CWebBrowser::GetDocument() {
  VARIANT result;
  // Nothing here initialises result, so it is neither read nor cleared after a failure.
  if (FAILED(InvokeHelper(kDispIdDocument, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr, 0))) {
    return nullptr;
  }
  if (V_VT(&result) != VT_DISPATCH) {
    ::VariantClear(&result);
    return nullptr;
  }
  // The reference held in result passes to the ComPtr, so result must not be cleared as well.
  return ComPtr<IDispatch>::Adopt(V_DISPATCH(&result));
}

HRESULT CWebBrowser::SetSilent(BOOL silent) {
  VARIANT value;
  ::VariantInit(&value);
  V_VT(&value) = VT_BOOL;
  // VARIANT_TRUE is -1, so a BOOL of 1 cannot be stored as it is.
  V_BOOL(&value) = silent ? VARIANT_TRUE : VARIANT_FALSE;
  return InvokeHelper(kDispIdSilent, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, &value, 1);
}

// Left to the base destructor, this would come after m_uiController is gone, and the
// OnDestroyingControl override would no longer be reached.
CWebBrowserEx::~CWebBrowserEx() { DestroyControl(); }

HRESULT CWebBrowserEx::OnHostCommand(const GUID* group, DWORD id) {
  if (!group || !::IsEqualGUID(*group, kDocHostCommands)) return CWebBrowser::OnHostCommand(group, id);
  return id == OLECMDID_SHOWPRINT ? S_OK : OLECMDERR_E_NOTSUPPORTED;
}

BOOL CWebBrowserEx::AttachUIController(BOOL scrollBars) {
  IUnknown* control = GetControlUnknown();
  if (!control) return FALSE;
  ComPtr<IWebBrowser2> browser;
  if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(browser.addressof()))) ||
      !browser) {
    return FALSE;
  }
  // A file or link dropped on the control would replace the page with it
  // (a local file in place of the game): the control takes no drops.
  browser->put_RegisterAsDropTarget(VARIANT_FALSE);
  m_uiController.SetBorder3D(FALSE);
  m_uiController.SetPageWindow(m_hWnd);
  if (!scrollBars) m_uiController.SetScrollBars(FALSE);
  // The controller takes its own reference and advises the control's
  // events; the status is not decisive (the page then shows without it).
  m_uiController.ConnectBrowser(browser.get());
  return TRUE;
}
