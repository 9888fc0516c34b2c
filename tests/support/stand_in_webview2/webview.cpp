// The calls a host makes into the web view. Everything is logged; what the
// runtime would do later (events, completions) is posted to the message loop.
#include "webview.h"

#include "settings.h"

namespace stand_in_webview2 {

// The profile may be null; get_Profile then answers E_NOINTERFACE.
WebView::WebView(std::shared_ptr<const Scenario> scenario, ICoreWebView2Profile* profile)
    : m_scenario(std::move(scenario)), m_settings(Ref<Settings>::Adopt(new Settings)), m_profile(profile) {}

// Defined here because the header only declares Settings, and releasing m_settings needs the full
// type.
WebView::~WebView() = default;

bool WebView::Answers(REFIID riid) const {
  // Must list each version up to the interface the class derives from; a host asking for one left
  // out is not matched.
  static const IID* const kIids[] = {
      &IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,
      &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,
      &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
      &IID_ICoreWebView2_13,
  };
  for (const IID* iid : kIids) {
    if (riid == *iid) return true;
  }
  return false;
}

void WebView::Close() {
  if (m_closed) return;
  // Set before anything is torn down: a nested Close returns at once, and Current() is already
  // false while the frames are destroyed.
  m_closed = true;
  DestroyFrames();
  m_onCommit = nullptr;
  // Letting go of the handlers also frees what they hold, which may include this web view itself.
  m_navigationStarting.Clear();
  m_frameNavigationStarting.Clear();
  m_navigationCompleted.Clear();
  m_webMessageReceived.Clear();
  m_newWindowRequested.Clear();
  m_documentTitleChanged.Clear();
  m_frameCreated.Clear();
  m_downloadStarting.Clear();
  m_silent.Clear();
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  Log(L"get_Settings");
  // The pointer is checked before the closed state, so null gives E_POINTER even on a closed web
  // view.
  if (!settings) return E_POINTER;
  if (m_closed) return Closed();
  *settings = m_settings.get();
  (*settings)->AddRef();
  return S_OK;
}

// Answers after Close too. The URL is that of the last commit, so straight after Navigate it is
// still the former one, or about:blank at the start.
HRESULT WebView::get_Source(LPWSTR* uri) {
  Log(L"get_Source " + m_source);
  return CopyOut(m_source, uri);
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  Log(L"Navigate " + std::wstring(uri ? uri : L"null"));
  if (m_closed) return Closed();
  if (!uri || !*uri) return E_INVALIDARG;
  // S_OK means queued, not loaded; the outcome comes through the events raised by LoadTop and
  // CommitTop.
  BeginTop(uri);
  return S_OK;
}

// Adding is refused once closed, while removing is still passed to the list, so a host can
// unregister in any order during its shutdown.
#define STAND_IN_EVENT(name, list, type)                                      \
  HRESULT WebView::add_##name(type* handler, EventRegistrationToken* token) { \
    Log(L"add_" #name);                                                       \
    return m_closed ? Closed() : list.Add(handler, token);                    \
  }                                                                           \
  HRESULT WebView::remove_##name(EventRegistrationToken token) {              \
    Log(L"remove_" #name);                                                    \
    return list.Remove(token);                                                \
  }
STAND_IN_EVENT(NavigationStarting, m_navigationStarting, ICoreWebView2NavigationStartingEventHandler)
STAND_IN_EVENT(FrameNavigationStarting, m_frameNavigationStarting,
               ICoreWebView2NavigationStartingEventHandler)
STAND_IN_EVENT(NavigationCompleted, m_navigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
STAND_IN_EVENT(WebMessageReceived, m_webMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
STAND_IN_EVENT(NewWindowRequested, m_newWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
STAND_IN_EVENT(DocumentTitleChanged, m_documentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
STAND_IN_EVENT(FrameCreated, m_frameCreated, ICoreWebView2FrameCreatedEventHandler)
STAND_IN_EVENT(DownloadStarting, m_downloadStarting, ICoreWebView2DownloadStartingEventHandler)
#undef STAND_IN_EVENT

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  Log(L"AddScriptToExecuteOnDocumentCreated " + Quote(script));
  if (m_closed) return Closed();
  if (!script) return E_INVALIDARG;
  // The counter never goes back, so ids are not reused: after adding "1" and "2" and removing "1",
  // the next script is "3".
  const std::wstring id = std::to_wstring(++m_scriptCount);
  // Scripts are stored but not run; their number shows in the "commit" log lines.
  m_scripts.emplace_back(id, script);
  if (handler) {
    Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(handler);
    // The id is captured by value, since the string must still exist when the handler runs.
    Post([keep, id] { keep->Invoke(S_OK, id.c_str()); });
  }
  return S_OK;
}

HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  Log(L"RemoveScriptToExecuteOnDocumentCreated " + Quote(id));
  // A null or unknown id removes nothing and still gives S_OK. The loop has to end after erase,
  // which invalidates the iterator.
  for (auto it = m_scripts.begin(); id && it != m_scripts.end(); ++it) {
    if (it->first == id) {
      m_scripts.erase(it);
      break;
    }
  }
  return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  Log(L"ExecuteScript " + m_source + L" " + Quote(script));
  if (m_closed) return Closed();
  if (!script) return E_INVALIDARG;
  if (handler) {
    Ref<ICoreWebView2ExecuteScriptCompletedHandler> keep(handler);
    // No script is run; the answer is the JSON text null. Once posted, it arrives even if the web
    // view closes first.
    Post([keep] { keep->Invoke(S_OK, L"null"); });
  }
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR json) {
  Log(L"PostWebMessageAsJson " + m_source + L" " + Quote(json));
  // The message goes no further than the log. Closed takes precedence over a null argument.
  return m_closed ? Closed() : (json ? S_OK : E_INVALIDARG);
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
  Log(L"PostWebMessageAsString " + m_source + L" " + Quote(text));
  return m_closed ? Closed() : (text ? S_OK : E_INVALIDARG);
}

HRESULT WebView::Reload() {
  Log(L"Reload " + m_source);
  if (m_closed) return Closed();
  // A reload is an ordinary new navigation to the committed URL: it gets a fresh id, can be
  // cancelled, and plays the page's frames and actions from the beginning.
  BeginTop(m_source);
  return S_OK;
}

HRESULT WebView::Stop() {
  Log(L"Stop");
  // Covers all ids given out so far, so queued loads are dropped and later ones pass. The document
  // already shown is not affected and its actions go on.
  m_stopped = m_lastNavigation;
  return m_closed ? Closed() : S_OK;
}

HRESULT WebView::get_DocumentTitle(LPWSTR* title) {
  Log(L"get_DocumentTitle " + Quote(m_title));
  return CopyOut(m_title, title);
}

HRESULT WebView::get_Profile(ICoreWebView2Profile** profile) {
  Log(L"get_Profile");
  if (!profile) return E_POINTER;
  if (m_closed) return Closed();
  *profile = m_profile.get();
  // The caller receives a reference of its own and must release it.
  if (*profile) (*profile)->AddRef();
  return *profile ? S_OK : E_NOINTERFACE;
}

}  // namespace stand_in_webview2
