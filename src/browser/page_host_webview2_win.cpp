// WebView2PageHost: the engine's objects, their settings and events. The
// only file besides the options object that includes WebView2.h (a large
// header: about 1.4 s and 220 MB of compiler memory per file).
#include "browser/page_host_webview2_win.h"

#include <shellapi.h>

#include "WebView2.h"
#include "browser/link_kind.h"
#include "browser/page_message_bridge.h"
#include "browser/webview2_callback_win.h"
#include "browser/webview2_engine_win.h"
#include "browser/webview2_options_win.h"
#include "platform/com_ptr_win.h"
#include "platform/text_win.h"

namespace {

using EnvironmentDone = WebView2Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                        HRESULT, ICoreWebView2Environment*>;
using ControllerDone = WebView2Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                       IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                       ICoreWebView2Controller*>;
using NavigationStarting = WebView2Handler<ICoreWebView2NavigationStartingEventHandler,
                                           IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                           ICoreWebView2NavigationStartingEventArgs*>;
using FrameNavigationStarting =
    WebView2Handler<ICoreWebView2FrameNavigationStartingEventHandler,
                    IID_ICoreWebView2FrameNavigationStartingEventHandler, ICoreWebView2Frame*,
                    ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted = WebView2Handler<ICoreWebView2NavigationCompletedEventHandler,
                                            IID_ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                            ICoreWebView2NavigationCompletedEventArgs*>;
using MessageReceived = WebView2Handler<ICoreWebView2WebMessageReceivedEventHandler,
                                        IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                        ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameMessageReceived = WebView2Handler<ICoreWebView2FrameWebMessageReceivedEventHandler,
                                             IID_ICoreWebView2FrameWebMessageReceivedEventHandler,
                                             ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameCreated =
    WebView2Handler<ICoreWebView2FrameCreatedEventHandler, IID_ICoreWebView2FrameCreatedEventHandler,
                    ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs*>;
using NewWindowRequested = WebView2Handler<ICoreWebView2NewWindowRequestedEventHandler,
                                           IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                           ICoreWebView2NewWindowRequestedEventArgs*>;
using DownloadStarting =
    WebView2Handler<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler,
                    ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*>;
using AcceleratorKey =
    WebView2Handler<ICoreWebView2AcceleratorKeyPressedEventHandler,
                    IID_ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                    ICoreWebView2AcceleratorKeyPressedEventArgs*>;
using ScriptDone = WebView2Handler<ICoreWebView2ExecuteScriptCompletedHandler,
                                   IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using ScriptAdded =
    WebView2Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                    IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using DataCleared = WebView2Handler<ICoreWebView2ClearBrowsingDataCompletedHandler,
                                    IID_ICoreWebView2ClearBrowsingDataCompletedHandler, HRESULT>;

using CreateEnvironmentFn =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// A string the engine allocated, freed with CoTaskMemFree.
struct EngineText {
  // A getter overwrites this pointer without freeing what it held, so each object serves a single
  // getter call.
  LPWSTR text = nullptr;
  ~EngineText() { ::CoTaskMemFree(text); }
  // The text is copied and outlives this object; a null pointer, as after a failed getter, gives
  // an empty string. wchar_t has 16 bits on Windows, so the cast keeps the UTF-16 units as they
  // are.
  std::u16string Get() const {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
  }
};

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Registers a handler made by Maker::Make(f); the handler's reference is
// ours until the registration has taken its own.
template <class Maker, class Source, class Add, class F>
void Subscribe(Source* source, Add add, F f) {
  auto* handler = Maker::Make(std::move(f));
  if (!handler) return;
  // The token is dropped, so no handler can be unregistered by itself. It stays until the engine
  // lets go of it, which is why the handlers that need the listener ask for it at each event.
  EventRegistrationToken token{};
  (source->*add)(handler, &token);
  handler->Release();
}

// The game client's settings: no context menu, developer tools, zoom,
// status bar, host objects or browser keys (F5, Ctrl+R, Ctrl+P, F12...).
void ApplySettings(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.addressof())) || !settings) return;
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_AreHostObjectsAllowed(FALSE);
  ComPtr<ICoreWebView2Settings3> settings3;
  if (SUCCEEDED(settings.As(IID_ICoreWebView2Settings3, &settings3)) && settings3)
    settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
  ComPtr<ICoreWebView2Settings5> settings5;
  if (SUCCEEDED(settings.As(IID_ICoreWebView2Settings5, &settings5)) && settings5)
    settings5->put_IsPinchZoomEnabled(FALSE);
}

}  // namespace

// What the engine's callbacks share with the host. A null host means closed or failed, and they
// test it before they touch the host. It is a plain pointer without a lock, since WebView2 calls
// its handlers on the thread that created it.
struct WebView2PageHost::Link {
  WebView2PageHost* host = nullptr;
};

// Defined here so that the header needs only a forward declaration. The members fill in the order
// environment, controller, view and are released in reverse; a view that is set marks the page as
// ready.
struct WebView2Parts {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
};

WebView2PageHost::WebView2PageHost() noexcept = default;

WebView2PageHost::~WebView2PageHost() { Close(); }

// Checks the prospect, builds the parts and the link, makes the placeholder, then asks the loader
// for the environment; the page itself comes later through OnEnvironment and OnController. What a
// false return leaves behind is taken down by Close, which the destructor calls as well.
bool WebView2PageHost::Create(HWND parent, HWND notify, UINT id, DWORD style, const RECT& rect,
                              const WebView2Prospect& prospect, UINT failedMessage, PageHostEvents& events) {
  const auto create = reinterpret_cast<CreateEnvironmentFn>(
      reinterpret_cast<void*>(::GetProcAddress(prospect.loader, "CreateCoreWebView2EnvironmentWithOptions")));
  // Without the export there is no way to start the engine. An empty data folder would turn the
  // user-data path into \WebView2 at the root of the current drive.
  if (!create || prospect.dataFolder.empty()) return false;
  m_parts.reset(new (std::nothrow) WebView2Parts());
  m_link = std::shared_ptr<Link>(new (std::nothrow) Link());
  if (!m_parts || !m_link) return false;
  m_link->host = this;
  m_notify = notify;
  m_failedMessage = failedMessage;
  m_events = &events;
  // The placeholder: white until the engine draws over it.
  m_window = ::CreateWindowExW(0, L"STATIC", L"", (style & ~WS_TABSTOP) | SS_WHITERECT, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                               ::GetModuleHandleW(nullptr), nullptr);
  if (!m_window) return false;

  // The callback captures this copy of the link and not the host, so the link lives as long as the
  // handler does and can still tell that the host is gone.
  std::shared_ptr<Link> link = m_link;
  ComPtr<ICoreWebView2EnvironmentOptions> options =
      ComPtr<ICoreWebView2EnvironmentOptions>::Adopt(MakeWebView2Options());
  auto* done = EnvironmentDone::Make([link](HRESULT hr, ICoreWebView2Environment* environment) {
    if (link->host) link->host->OnEnvironment(hr, environment);
    return S_OK;
  });
  if (!done || !options) {
    if (done) done->Release();
    return false;
  }
  // One user-data folder per executable name, beside the loader.
  const std::wstring userData = prospect.dataFolder + L"\\WebView2";
  // The null first argument names no browser folder, so the loader looks for the runtime installed
  // on the machine. Success here means only that the request was accepted; the outcome arrives in
  // OnEnvironment.
  const HRESULT hr = create(nullptr, userData.c_str(), options.get(), done);
  done->Release();
  return SUCCEEDED(hr);
}

// The view is set only in OnController and taken back there if Attach fails, so a true result also
// means that the script and the handlers were put in place.
bool WebView2PageHost::Ready() const { return m_parts && m_parts->view; }

// The order matters: the link is cut first, so an event raised while the controller closes finds
// no listener, and the controller closes before the window it draws into is destroyed. A second
// call finds everything empty and does nothing.
void WebView2PageHost::Close() {
  if (m_link) m_link->host = nullptr;
  m_link.reset();
  m_events = nullptr;
  if (m_parts && m_parts->controller) m_parts->controller->Close();
  m_parts.reset();
  // The parent may already have destroyed the placeholder with its other children, which leaves a
  // stale handle here, hence the IsWindow test.
  if (m_window && ::IsWindow(m_window)) ::DestroyWindow(m_window);
  m_window = nullptr;
}

// Cutting the link keeps later callbacks from reaching the host or its listener, while the parts
// and the placeholder stay until Close. The message is posted, so its receiver can close or delete
// the host after the engine's callback has returned.
void WebView2PageHost::Fail() {
  if (m_link) m_link->host = nullptr;
  if (m_notify) ::PostMessageW(m_notify, m_failedMessage, 0, 0);
}

// Receives the loader's answer through the link, as a void pointer because the header does not
// know the engine's types. Each failure goes through Fail, and the link cut there keeps a late
// answer from reporting a second time.
void WebView2PageHost::OnEnvironment(HRESULT hr, void* environment) {
  auto* env = static_cast<ICoreWebView2Environment*>(environment);
  if (FAILED(hr) || !env || !m_parts) return Fail();
  m_parts->environment = ComPtr<ICoreWebView2Environment>(env);
  std::shared_ptr<Link> link = m_link;
  auto* done = ControllerDone::Make([link](HRESULT result, ICoreWebView2Controller* controller) {
    if (link->host) link->host->OnController(result, controller);
    return S_OK;
  });
  if (!done) return Fail();
  const HRESULT created = env->CreateCoreWebView2Controller(m_window, done);
  done->Release();
  if (FAILED(created)) Fail();
}

void WebView2PageHost::OnController(HRESULT hr, void* controller) {
  auto* c = static_cast<ICoreWebView2Controller*>(controller);
  if (FAILED(hr) || !c || !m_parts) return Fail();
  m_parts->controller = ComPtr<ICoreWebView2Controller>(c);
  // Attach reads both the controller and the view from m_parts, so they are stored first. If it
  // fails, the view is dropped again and Ready stays false, which keeps Navigate and CallFunction
  // off a page without its bridge.
  if (FAILED(c->get_CoreWebView2(m_parts->view.addressof())) || !m_parts->view || !Attach()) {
    m_parts->view.reset();
    return Fail();
  }
  // The bounds are relative to the placeholder, so its client area fits as it stands, and it
  // already reflects each Place made while the engine was starting.
  RECT client{};
  ::GetClientRect(m_window, &client);
  c->put_Bounds(client);
  c->put_IsVisible(m_shown ? TRUE : FALSE);
  // Attach has already run, so the first page gets the document script and its navigation is put
  // to the listener like later ones. Only the last address asked for is pending.
  if (!m_pendingUrl.empty()) m_parts->view->Navigate(m_pendingUrl.c_str());
  m_pendingUrl.clear();
}

namespace {

// The bridge's message of a document: its arguments, and the URL of the
// document that posted it (the engine names the sender, not the frame's
// current document).
void DeliverMessage(PageHostEvents* events, ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!events || !args) return;
  EngineText source, message;
  // TryGetWebMessageAsString fails for a message posted as something other than a string; such a
  // message is dropped, as is one that DecodeBridgeMessage refuses.
  if (FAILED(args->get_Source(&source.text)) || FAILED(args->TryGetWebMessageAsString(&message.text))) return;
  std::vector<ScriptArg> decoded;
  if (!DecodeBridgeMessage(message.Get(), decoded)) return;
  events->OnBridgeCall(source.Get(), decoded);
}

// A navigation's address to the listener; false cancels it.
void AskNavigation(PageHostEvents* events, FrameKind frame, ICoreWebView2NavigationStartingEventArgs* args) {
  if (!events || !args) return;
  EngineText uri;
  if (FAILED(args->get_Uri(&uri.text))) return;
  // The engine names no document a navigation comes from: the login's
  // hand-off never takes a frame's navigation for one on this engine.
  // A frame's marker (an address that is no page) never loads: the engine
  // would offer its unknown scheme to the desktop. The listener judges it
  // first all the same.
  const bool marker = frame == FrameKind::Frame && events->TakesAddress(uri.Get());
  // OnNavigating stands first so that it runs for a marker too; swapped, the short circuit would
  // skip it. A top navigation is cancelled only when the listener says false, a frame's marker
  // even when it says true.
  if (!events->OnNavigating(frame, uri.Get(), std::u16string()) || marker) args->put_Cancel(TRUE);
}

// The codes run without a gap from 0x70 to 0x87, so two comparisons cover all 24 keys; VK_F5,
// 0x74, is inside.
bool IsFunctionKey(UINT key) { return key >= VK_F1 && key <= VK_F24; }

// The top document: navigations asked, completions told, bridge calls.
template <class Events>
void AttachTop(ICoreWebView2* view, Events events) {
  // events is a callable and not the listener itself: each handler calls it when its event comes,
  // so a host closed since the subscription yields null.
  Subscribe<NavigationStarting>(view, &ICoreWebView2::add_NavigationStarting,
                                [events](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                  AskNavigation(events(), FrameKind::Top, args);
                                  return S_OK;
                                });
  // The completion's own arguments are not looked at, so a navigation that failed is reported as
  // complete as well. The address is the view's source, read at that moment.
  Subscribe<NavigationCompleted>(view, &ICoreWebView2::add_NavigationCompleted,
                                 [events](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs*) {
                                   EngineText source;
                                   PageHostEvents* listener = events();
                                   if (listener && sender && SUCCEEDED(sender->get_Source(&source.text)))
                                     listener->OnDocumentComplete(FrameKind::Top, source.Get());
                                   return S_OK;
                                 });
  Subscribe<MessageReceived>(view, &ICoreWebView2::add_WebMessageReceived,
                             [events](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                               DeliverMessage(events(), args);
                               return S_OK;
                             });
}

// Frames of the top document: their own messages and navigations. Frames
// nested deeper are not heard (their calls are refused).
template <class Events>
void AttachFrames(ICoreWebView2_4* view, Events events) {
  Subscribe<FrameCreated>(
      view, &ICoreWebView2_4::add_FrameCreated,
      [events](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
        ComPtr<ICoreWebView2Frame> frame;
        ComPtr<ICoreWebView2Frame2> frame2;
        if (!args || FAILED(args->get_Frame(frame.addressof())) || !frame ||
            FAILED(frame.As(IID_ICoreWebView2Frame2, &frame2)) || !frame2)
          return S_OK;
        // These handlers are registered anew for each frame, on the frame object, because a
        // frame's messages do not pass through the top document's handler.
        Subscribe<FrameMessageReceived>(
            frame2.get(), &ICoreWebView2Frame2::add_WebMessageReceived,
            [events](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* message) {
              DeliverMessage(events(), message);
              return S_OK;
            });
        Subscribe<FrameNavigationStarting>(
            frame2.get(), &ICoreWebView2Frame2::add_NavigationStarting,
            [events](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs* nav) {
              AskNavigation(events(), FrameKind::Frame, nav);
              return S_OK;
            });
        return S_OK;
      });
}

// Downloads never start (a game client saves nothing of the pages'); a
// page's new window for http(s) goes to the desktop's browser, any other
// opens nothing.
void AttachPolicies(ICoreWebView2* view, ICoreWebView2_4* view4) {
  if (view4)
    Subscribe<DownloadStarting>(view4, &ICoreWebView2_4::add_DownloadStarting,
                                [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                  if (args) {
                                    args->put_Cancel(TRUE);
                                    args->put_Handled(TRUE);
                                  }
                                  return S_OK;
                                });
  Subscribe<NewWindowRequested>(view, &ICoreWebView2::add_NewWindowRequested,
                                [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                  if (!args) return S_OK;
                                  // Marked handled before the address is read, so the engine opens
                                  // no window of its own, whatever the address turns out to be.
                                  args->put_Handled(TRUE);
                                  EngineText uri;
                                  if (SUCCEEDED(args->get_Uri(&uri.text)) && uri.text &&
                                      ClassifyLink(WideToUtf8(uri.text)) == LinkKind::Web)
                                    ::ShellExecuteW(nullptr, L"open", uri.text, nullptr, nullptr,
                                                    SW_SHOWNORMAL);
                                  return S_OK;
                                });
}

UINT KeyMessageOf(COREWEBVIEW2_KEY_EVENT_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN:
      return WM_KEYDOWN;
    case COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP:
      return WM_KEYUP;
    case COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN:
      return WM_SYSKEYDOWN;
    case COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP:
      return WM_SYSKEYUP;
  }
  return 0;
}

// Keys the page has while it holds the focus reach the window as they
// would from its own queue: function keys and the boss key. Function keys
// stay with the client, bound or not.
void AttachKeys(ICoreWebView2Controller* controller, HWND parent) {
  Subscribe<AcceleratorKey>(
      controller, &ICoreWebView2Controller::add_AcceleratorKeyPressed,
      [parent](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        COREWEBVIEW2_KEY_EVENT_KIND kind{};
        UINT key = 0;
        INT lParam = 0;
        if (!args || FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
            FAILED(args->get_KeyEventLParam(&lParam)))
          return S_OK;
        // The key's own lParam goes along, so the window sees the real repeat count and scan code.
        // Ctrl+C, for example, is posted as WM_KEYDOWN and still works in the page, while F5 is
        // posted and then marked handled, so the page does not act on it.
        if (const UINT message = KeyMessageOf(kind)) ::PostMessageW(parent, message, key, lParam);
        if (IsFunctionKey(key)) args->put_Handled(TRUE);
        return S_OK;
      });
}

}  // namespace

// Settings, script and handlers all go in before the first address is loaded. Only a bridge script
// that cannot be registered makes it fail; the optional interfaces are used where the runtime has
// them.
bool WebView2PageHost::Attach() {
  ICoreWebView2* view = m_parts->view.get();
  ApplySettings(view);
  auto* added = ScriptAdded::Make([](HRESULT, LPCWSTR) { return S_OK; });
  if (!added) return false;
  // The engine runs this script in each new document, frames included, before the page's own
  // scripts, so a page finds the bridge already there. Only the immediate result of the request is
  // checked; the completion handler ignores its answer.
  const HRESULT scriptAdded =
      view->AddScriptToExecuteOnDocumentCreated(reinterpret_cast<LPCWSTR>(kBridgeDocumentScript), added);
  added->Release();
  if (FAILED(scriptAdded)) return false;

  // The listener while this host lives; null once it is closed.
  std::shared_ptr<Link> link = m_link;
  auto events = [link]() { return link->host ? link->host->m_events : nullptr; };
  AttachTop(view, events);
  ComPtr<ICoreWebView2_4> view4;
  if (SUCCEEDED(m_parts->view.As(IID_ICoreWebView2_4, &view4)) && view4) AttachFrames(view4.get(), events);
  AttachPolicies(view, view4.get());
  AttachKeys(m_parts->controller.get(), m_notify);
  return true;
}

void WebView2PageHost::Navigate(const GbkText& url) {
  const std::wstring wide = AnsiToWide(url.bytes);
  if (Ready()) {
    m_parts->view->Navigate(wide.c_str());
  } else {
    // A later call replaces the address, so of several made while the engine starts only the last
    // is loaded, in OnController.
    m_pendingUrl = wide;
  }
}

std::u16string WebView2PageHost::TopUrl() {
  EngineText source;
  if (!Ready() || FAILED(m_parts->view->get_Source(&source.text))) return std::u16string();
  return source.Get();
}

void WebView2PageHost::Place(const PageArea& area) {
  if (!m_window) return;
  ::MoveWindow(m_window, area.left, area.top, area.width, area.height, TRUE);
  // The window moves in its parent's coordinates, while the bounds count from the placeholder's
  // own corner. An area of 800 by 600 at 10, 20 moves the window to 10, 20 and gives the bounds 0,
  // 0, 800, 600.
  if (m_parts && m_parts->controller) m_parts->controller->put_Bounds(RECT{0, 0, area.width, area.height});
}

void WebView2PageHost::Show(bool shown) {
  m_shown = shown;
  if (m_window) ::ShowWindow(m_window, shown ? SW_SHOW : SW_HIDE);
  if (m_parts && m_parts->controller) m_parts->controller->put_IsVisible(shown ? TRUE : FALSE);
}

void WebView2PageHost::RedrawNow() {
  if (m_window) ::RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// True means only that the engine accepted the script. Whether the page has the function is not
// learned, since the script's result goes to a handler that ignores it.
bool WebView2PageHost::CallFunction(const char* name, const std::vector<GbkText>& args) {
  if (!Ready()) return false;
  std::vector<std::u16string> texts;
  for (const GbkText& arg : args) {
    const std::wstring wide = AnsiToWide(arg.bytes);
    texts.emplace_back(wide.begin(), wide.end());
  }
  const std::u16string script = PageFunctionScript(name, texts);
  if (script.empty()) return false;
  auto* done = ScriptDone::Make([](HRESULT, LPCWSTR) { return S_OK; });
  if (!done) return false;
  const HRESULT hr = m_parts->view->ExecuteScript(Wide(script).c_str(), done);
  done->Release();
  return SUCCEEDED(hr);
}

void WebView2PageHost::ClearBrowsingData() {
  ComPtr<ICoreWebView2_13> view13;
  ComPtr<ICoreWebView2Profile> profile;
  ComPtr<ICoreWebView2Profile2> profile2;
  // The way to the profile leads through interfaces that depend on the runtime; where one is
  // missing, nothing is cleared and the caller is not told.
  if (!Ready() || FAILED(m_parts->view.As(IID_ICoreWebView2_13, &view13)) || !view13 ||
      FAILED(view13->get_Profile(profile.addressof())) || !profile ||
      FAILED(profile.As(IID_ICoreWebView2Profile2, &profile2)) || !profile2)
    return;
  // The clearing goes on after this method has returned, and the handler ignores the result, so
  // its end is not reported.
  auto* done = DataCleared::Make([](HRESULT) { return S_OK; });
  if (!done) return;
  profile2->ClearBrowsingData(
      static_cast<COREWEBVIEW2_BROWSING_DATA_KINDS>(COREWEBVIEW2_BROWSING_DATA_KINDS_DISK_CACHE |
                                                    COREWEBVIEW2_BROWSING_DATA_KINDS_COOKIES),
      done);
  done->Release();
}
