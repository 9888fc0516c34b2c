// A minimal WebView2 client for the stand-in runtime's tests: Microsoft's
// loader loaded by full path, handlers made from lambdas, an options object,
// and a message loop that runs until something has happened.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "WebView2.h"

namespace webview2_test {

// Runs the thread's message loop until done() holds (true) or timeoutMs
// passes (false). Waits for messages, never for a fixed time.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A COM handler (IID iid, one Invoke) that calls f. Starts with one
// reference, which the caller owns.
template <typename I, typename... A>
class Handler : public I {
 public:
  Handler(const IID& iid, std::function<HRESULT(A...)> f) : m_iid(iid), m_f(std::move(f)) {}
  virtual ~Handler() = default;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == m_iid) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP Invoke(A... args) override { return m_f(args...); }

 private:
  const IID& m_iid;
  std::function<HRESULT(A...)> m_f;
  LONG m_refs = 1;
};

// Owns one reference to a COM object.
template <typename T>
class Com {
 public:
  Com() = default;
  explicit Com(T* adopted) : m_p(adopted) {}
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com(Com&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  ~Com() {
    if (m_p) m_p->Release();
  }
  T** out() {
    if (m_p) m_p->Release();
    m_p = nullptr;
    return &m_p;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  template <typename Q>
  HRESULT As(const IID& iid, Com<Q>* out) const {
    return m_p->QueryInterface(iid, reinterpret_cast<void**>(out->out()));
  }

 private:
  T* m_p = nullptr;
};

// The environment options a host passes (the SDK's own options header needs
// WRL, which mingw lacks): getters of fixed values.
class Options : public ICoreWebView2EnvironmentOptions {
 public:
  explicit Options(std::wstring arguments) : m_arguments(std::move(arguments)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on the caller's stack
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP get_AdditionalBrowserArguments(LPWSTR* value) override;
  STDMETHODIMP put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_Language(LPWSTR* value) override;
  STDMETHODIMP put_Language(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  STDMETHODIMP put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override;
  STDMETHODIMP put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

 private:
  std::wstring m_arguments;
};

// WebView2Loader.dll's two entry points the client uses.
class Loader {
 public:
  explicit Loader(const std::wstring& path);
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  bool Loaded() const { return m_create && m_version; }
  HRESULT Version(std::wstring* version) const;
  HRESULT CreateEnvironment(const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

 private:
  using CreateFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
  using VersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
  HMODULE m_module = nullptr;
  CreateFn m_create = nullptr;
  VersionFn m_version = nullptr;
};

// A string a WebView2 getter handed out, freed here.
std::wstring Take(LPWSTR text);

}  // namespace webview2_test
