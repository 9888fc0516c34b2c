/*
 * Looks for the WebView2 loader and an installed runtime, then turns the outcome into the engine
 * the page areas use. ChoosePageEngine gets that outcome through FindWebView2 and hands it to
 * DecideEngine. Both results sit in function statics, so the first search's setting decides for
 * the run.
 */
#include "browser/webview2_engine_win.h"

#include <objbase.h>

#include "browser/webview2_loader_win.h"
#include "platform/message_box_win.h"

namespace {

// The caption every message that ends the run has.
constexpr char kFailureCaption[] = u8"启动失败";

// The loader's export that finds an installed runtime (WebView2.h's
// declaration; the header itself is kept to the page host's file).
using GetVersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR browserExecutableFolder, LPWSTR* versionInfo);

bool RuntimeFound(HMODULE loader) {
  const auto getVersion = reinterpret_cast<GetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!getVersion) return false;
  // Stays null if the call fails without writing it; CoTaskMemFree accepts null.
  LPWSTR version = nullptr;
  const HRESULT hr = getVersion(nullptr, &version);
  const bool found = SUCCEEDED(hr) && version != nullptr && version[0] != L'\0';
  ::CoTaskMemFree(version);
  return found;
}

// The outcome is set to a step's failure before that step is tried, so an early return already
// reports it. The default, OldWindows, also comes back when the setting does not try WebView2.
WebView2Prospect Find(EngineSetting setting) {
  WebView2Prospect prospect;
  if (!TriesWebView2(setting) || !IsWindows10OrLater()) return prospect;
  prospect.outcome = WebView2Outcome::NoLoader;
  prospect.dataFolder = LauncherDataFolder();
  prospect.loader = LoadWebView2Loader(prospect.dataFolder);
  if (!prospect.loader) return prospect;
  prospect.outcome = RuntimeFound(prospect.loader) ? WebView2Outcome::Ready : WebView2Outcome::NoRuntime;
  return prospect;
}

}  // namespace

const WebView2Prospect& FindWebView2(EngineSetting setting) {
  static const WebView2Prospect prospect = Find(setting);
  return prospect;
}

PageEngine ChoosePageEngine(EngineSetting setting, HWND owner) {
  static const EngineDecision decision = DecideEngine(setting, FindWebView2(setting).outcome);
  static bool told = false;
  if (decision.engine == PageEngine::None && !told) {
    // Set before the box opens: its message loop can bring another call in here, which would show
    // a second box.
    told = true;
    ShowMessageBox(owner, decision.message, kFailureCaption, MB_OK | MB_ICONERROR);
  }
  return decision.engine;
}
