/*
 * Gives WebView2 an options object whose getters answer fixed values and whose setters refuse with
 * E_NOTIMPL, so only the reference count changes after construction. Each string getter goes
 * through CopyOut, which makes a fresh block per call, so a returned string outlives the object.
 */
#include "browser/webview2_options_win.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// The runtime version the SDK of this build targets (1.0.3719.77).
constexpr wchar_t kTargetVersion[] = L"144.0.3719.77";

// A copy the caller frees with CoTaskMemFree, as the interface demands.
HRESULT CopyOut(const wchar_t* text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The extra one is the terminator: the 13 characters of kTargetVersion need 14 units, 28 bytes
  // with Windows' two-byte wchar_t.
  const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text, bytes);
  return S_OK;
}

class Options final : public ICoreWebView2EnvironmentOptions {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Both ids can share one pointer because the interface derives singly from IUnknown.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is kept in a local because m_refs must not be read again: after
    // another thread's last Release the object is gone.
    const ULONG left = ::InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return CopyOut(L"", value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return CopyOut(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return CopyOut(kTargetVersion, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

 private:
  // Starts at one, so MakeWebView2Options hands over its reference without calling AddRef.
  LONG m_refs = 1;
};

}  // namespace

ICoreWebView2EnvironmentOptions* MakeWebView2Options() { return new (std::nothrow) Options(); }
