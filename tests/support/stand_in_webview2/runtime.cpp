// The DLL's entry: the export Microsoft's loader (WebView2Loader.dll) calls
// once it has found this file as
// <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll, and the environment
// and profile it leads to.
#include <shlobj.h>

#include <memory>

#include "common.h"
#include "controller.h"
#include "scenario.h"
#include "version.h"

namespace stand_in_webview2 {

namespace {

// The browsing data of every web view of the environment (one profile, as
// the runtime's default one).
class Profile : public Object<ICoreWebView2Profile2> {
 public:
  STDMETHODIMP ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS kinds,
                                 ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override {
    Log(L"Profile.ClearBrowsingData " + Hex(static_cast<unsigned long>(kinds)));
    return Complete(handler);
  }
  STDMETHODIMP ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override {
    Log(L"Profile.ClearBrowsingDataAll");
    return Complete(handler);
  }
#include "profile_stubs.inc"

 private:
  static std::wstring LogPrefix() { return L"Profile."; }
  bool Answers(REFIID riid) const override {
    return riid == IID_ICoreWebView2Profile || riid == IID_ICoreWebView2Profile2;
  }
  static HRESULT Complete(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
    if (handler) {
      Ref<ICoreWebView2ClearBrowsingDataCompletedHandler> keep(handler);
      Post([keep] { keep->Invoke(S_OK); });
    }
    return S_OK;
  }
};

class Environment : public Object<ICoreWebView2Environment> {
 public:
  explicit Environment(std::shared_ptr<const Scenario> scenario)
      : m_scenario(std::move(scenario)), m_profile(Ref<Profile>::Adopt(new Profile)) {}

  STDMETHODIMP CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    Log(L"Environment.CreateCoreWebView2Controller " +
        Hex(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(parent))));
    if (!handler) return E_POINTER;
    if (!IsWindow(parent)) return E_INVALIDARG;
    Ref<Environment> self(this);
    Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
    Post([self, keep, parent] {
      if (!IsWindow(parent)) {
        Log(L"controller-failed parent gone");
        keep->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), nullptr);
        return;
      }
      auto controller =
          Ref<Controller>::Adopt(Controller::Create(parent, self->m_scenario, self->m_profile.get()));
      Log(controller ? L"controller-created" : L"controller-failed");
      keep->Invoke(controller ? S_OK : E_FAIL, controller.get());
    });
    return S_OK;
  }
  STDMETHODIMP get_BrowserVersionString(LPWSTR* version) override {
    Log(L"Environment.get_BrowserVersionString");
    return CopyOut(L"" STAND_IN_WEBVIEW2_VERSION_TEXT, version);
  }
#include "environment_stubs.inc"

 private:
  static std::wstring LogPrefix() { return L"Environment."; }
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2Environment; }
  std::shared_ptr<const Scenario> m_scenario;
  Ref<Profile> m_profile;
  SilentHandlers m_silent;
};

// One string option: its value, or the getter's failure.
template <typename Getter>
std::wstring ReadOption(Getter get) {
  LPWSTR text = nullptr;
  const HRESULT hr = get(&text);
  std::wstring out = SUCCEEDED(hr) ? Quote(text) : L"hr=" + Hex(static_cast<unsigned long>(hr));
  CoTaskMemFree(text);
  return out;
}

// The options the host passed, as the runtime reads them.
std::wstring DescribeOptions(IUnknown* options) {
  if (!options) return L"options=null";
  ICoreWebView2EnvironmentOptions* read = nullptr;
  if (FAILED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions, reinterpret_cast<void**>(&read))) ||
      !read) {
    return L"options=unreadable";
  }
  std::wstring out =
      L"arguments=" + ReadOption([read](LPWSTR* t) { return read->get_AdditionalBrowserArguments(t); });
  out += L" language=" + ReadOption([read](LPWSTR* t) { return read->get_Language(t); });
  out += L" target=" + ReadOption([read](LPWSTR* t) { return read->get_TargetCompatibleBrowserVersion(t); });
  read->Release();
  return out;
}

}  // namespace

}  // namespace stand_in_webview2

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

// Called by the loader from CreateCoreWebView2EnvironmentWithOptions, on the
// caller's thread. Established under Wine with the SDK's loader 1.0.3719.77:
// the first argument was 1 and the runtime type 1 for a fixed-version folder
// (WEBVIEW2_BROWSER_EXECUTABLE_FOLDER); the folder and the options are the
// caller's own; the handler is the loader's, which passes the environment on
// to the caller's handler. Completes from the message loop, as the runtime
// does; the loader hands our result back to its caller.
__declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(UINT_PTR first, UINT_PTR runtimeType, PCWSTR userDataFolder,
                                                IUnknown* options, IUnknown* completedHandler) {
  using namespace stand_in_webview2;
  try {
    Log(L"CreateWebViewEnvironmentWithOptionsInternal " + std::to_wstring(first) + L" " +
        std::to_wstring(runtimeType) + L" " + Quote(userDataFolder) + L" " + DescribeOptions(options));
    if (!completedHandler) return E_POINTER;
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler = nullptr;
    const HRESULT hr = completedHandler->QueryInterface(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, reinterpret_cast<void**>(&handler));
    if (FAILED(hr) || !handler) {
      Log(L"environment-failed handler hr=" + Hex(static_cast<unsigned long>(hr)));
      return E_NOINTERFACE;
    }
    auto keep = Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::Adopt(handler);
    // The runtime makes the user-data folder (and its parents) when missing.
    if (userDataFolder && *userDataFolder) SHCreateDirectoryExW(nullptr, userDataFolder, nullptr);
    std::shared_ptr<const Scenario> scenario = Scenario::FromEnvironment();
    Post([keep, scenario] {
      auto environment = Ref<Environment>::Adopt(new Environment(scenario));
      Log(L"environment-created");
      keep->Invoke(S_OK, environment.get());
    });
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // extern "C"
