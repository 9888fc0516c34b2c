#include "webview2_client.h"

namespace webview2_test {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

namespace {

HRESULT Copy(const wchar_t* text, LPWSTR* out) {
  if (!out) return E_POINTER;
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  memcpy(*out, text, bytes);
  return S_OK;
}

}  // namespace

HRESULT Options::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ICoreWebView2EnvironmentOptions) {
    *ppv = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT Options::get_AdditionalBrowserArguments(LPWSTR* value) { return Copy(m_arguments.c_str(), value); }
HRESULT Options::get_Language(LPWSTR* value) { return Copy(L"zh-CN", value); }
HRESULT Options::get_TargetCompatibleBrowserVersion(LPWSTR* value) { return Copy(L"1.0.3719.77", value); }

HRESULT Options::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) {
  if (!value) return E_POINTER;
  *value = FALSE;
  return S_OK;
}

Loader::Loader(const std::wstring& path) {
  m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!m_module) return;
  m_create = reinterpret_cast<CreateFn>(
      reinterpret_cast<void*>(GetProcAddress(m_module, "CreateCoreWebView2EnvironmentWithOptions")));
  m_version = reinterpret_cast<VersionFn>(
      reinterpret_cast<void*>(GetProcAddress(m_module, "GetAvailableCoreWebView2BrowserVersionString")));
}

// Kept loaded: the runtime's objects may still point into what it loaded.
Loader::~Loader() = default;

HRESULT Loader::Version(std::wstring* version) const {
  LPWSTR text = nullptr;
  const HRESULT hr = m_version(nullptr, &text);
  *version = Take(text);
  return hr;
}

HRESULT Loader::CreateEnvironment(const std::wstring& userDataFolder,
                                  ICoreWebView2EnvironmentOptions* options,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
  return m_create(nullptr, userDataFolder.c_str(), options, handler);
}

std::wstring Take(LPWSTR text) {
  std::wstring out = text ? text : L"";
  CoTaskMemFree(text);
  return out;
}

}  // namespace webview2_test
