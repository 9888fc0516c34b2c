#include "browser/page_host_webkit.h"

#include "browser/bridge_message_gtk.h"
#include "browser/web_view_webkit.h"
#include "platform/placed_layout_gtk.h"
#include "platform/text_gtk.h"

namespace {

// What the game window's cache clearing removes: the cached documents and
// resources and the cookies (WinINet keeps its cookies among its cache
// entries). Storage the pages keep for themselves stays, as it does there.
constexpr WebKitWebsiteDataTypes kClearedData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_COOKIES);

void OnDataCleared(GObject* manager, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  // Failures are ignored, as the Windows client ignores its cache's.
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
  if (error) g_error_free(error);
}

std::u16string Utf16Of(const char* utf8) { return Utf8ToUtf16(utf8 ? utf8 : ""); }

std::vector<ScriptArg> DecodeArguments(GVariant* args) {
  std::vector<ScriptArg> decoded;
  GVariantIter iter;
  g_variant_iter_init(&iter, args);
  gboolean isString = FALSE;
  const char* text = nullptr;
  while (g_variant_iter_next(&iter, "(b&s)", &isString, &text)) {
    ScriptArg arg;
    if (isString) {
      arg.kind = ScriptArgKind::String;
      arg.text = Utf16Of(text);
    }
    decoded.push_back(std::move(arg));
  }
  return decoded;
}

}  // namespace

WebKitPageHost::WebKitPageHost(WebKitWebContext* context, GtkWidget* layer, const PageArea& area,
                               PageHostEvents& events)
    : m_context(context),
      m_layer(layer),
      m_view(CreateWebView(context, &WebKitPageHost::Takes, this)),
      m_events(events) {
  PlacedLayoutPut(m_layer, m_view, area.left, area.top, area.width, area.height);
  g_signal_connect(m_view, "destroy", G_CALLBACK(&WebKitPageHost::OnDestroyed), this);
  g_signal_connect(m_view, "user-message-received", G_CALLBACK(&WebKitPageHost::OnUserMessage), this);
  // After the view's own scheme rule (connected by CreateWebView).
  g_signal_connect(m_view, "decide-policy", G_CALLBACK(&WebKitPageHost::OnDecidePolicy), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(&WebKitPageHost::OnLoadChanged), this);
  g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(&WebKitPageHost::OnEnterFullScreen), this);
  g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(&WebKitPageHost::OnLeaveFullScreen), this);
}

WebKitPageHost::~WebKitPageHost() {
  if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
}

void WebKitPageHost::OnDestroyed(GtkWidget* view, gpointer data) {
  auto* self = static_cast<WebKitPageHost*>(data);
  g_signal_handlers_disconnect_by_data(view, self);
  self->m_view = nullptr;
}

void WebKitPageHost::Navigate(const GbkText& url) {
  if (m_view) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), GbkToUtf8(url.bytes).c_str());
}

std::u16string WebKitPageHost::TopUrl() {
  return m_view ? Utf16Of(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(m_view))) : std::u16string();
}

void WebKitPageHost::Place(const PageArea& area) {
  if (m_view) PlacedLayoutMove(m_layer, m_view, area.left, area.top, area.width, area.height);
}

void WebKitPageHost::Show(bool shown) {
  if (m_view) gtk_widget_set_visible(m_view, shown);
}

void WebKitPageHost::RedrawNow() {
  if (m_view) gtk_widget_queue_draw(m_view);
}

bool WebKitPageHost::CallFunction(const char* name, const std::vector<GbkText>& args) {
  if (!m_view || args.size() > kMaxPageArguments) return false;
  std::vector<std::string> utf8;
  utf8.reserve(args.size());
  for (const GbkText& arg : args) utf8.push_back(GbkToUtf8(arg.bytes));
  CallPageFunction(WEBKIT_WEB_VIEW(m_view), name, utf8);
  return true;
}

void WebKitPageHost::ClearBrowsingData() {
  // The game pages' own data manager; the login pages share it.
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(m_context);
  webkit_website_data_manager_clear(data, kClearedData, 0, nullptr, &OnDataCleared, nullptr);
}

gboolean WebKitPageHost::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kBridgeMessageName) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kBridgeMessageType))) return TRUE;
  const char* uri = nullptr;
  GVariant* args = nullptr;
  // The web process names the document the function was made for and drops
  // calls through a function kept from a replaced document.
  g_variant_get(parameters, "(&s@a(bs))", &uri, &args);
  // Nothing may unwind into GLib's C frames: decoding a page's call
  // allocates, and out of memory there drops the call.
  try {
    static_cast<WebKitPageHost*>(data)->m_events.OnBridgeCall(Utf16Of(uri), DecodeArguments(args));
  } catch (...) {
  }
  g_variant_unref(args);
  return TRUE;
}

bool WebKitPageHost::Takes(const char* uri, gpointer data) {
  try {
    return uri && static_cast<WebKitPageHost*>(data)->m_events.TakesAddress(Utf16Of(uri));
  } catch (...) {
    return false;  // out of memory leaves the address to the view's rule
  }
}

gboolean WebKitPageHost::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri) return FALSE;
  // The document that started the navigation, as the engine wrote it into
  // the request (none from an https page to another scheme, nor from a page
  // that asks for none).
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* starter = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  bool allowed = true;
  try {
    // WebKit decides the policy of the page and of its frames alike without
    // naming which: the top document's is reported again when its load
    // starts (OnLoadChanged).
    allowed = static_cast<WebKitPageHost*>(data)->m_events.OnNavigating(FrameKind::Unknown, Utf16Of(uri),
                                                                        Utf16Of(starter));
  } catch (...) {
    allowed = false;  // out of memory refuses the navigation; the page stays
  }
  if (allowed) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void WebKitPageHost::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  PageHostEvents& events = static_cast<WebKitPageHost*>(data)->m_events;
  // Only the view's own document reports its loads here, never a frame.
  const char* uri = webkit_web_view_get_uri(view);
  try {
    if (event == WEBKIT_LOAD_FINISHED) {
      events.OnDocumentComplete(FrameKind::Top, Utf16Of(uri));
    } else if ((event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) && uri &&
               !events.OnNavigating(FrameKind::Top, Utf16Of(uri), std::u16string())) {
      webkit_web_view_stop_loading(view);
    }
  } catch (...) {
  }
}

// TRUE refuses the page's request; FALSE lets WebKit's own handler take the
// window to or from _NET_WM_STATE_FULLSCREEN and tell the page.
gboolean WebKitPageHost::OnEnterFullScreen(WebKitWebView*, gpointer data) {
  return static_cast<WebKitPageHost*>(data)->m_events.OnPageFullScreen(true) ? FALSE : TRUE;
}

gboolean WebKitPageHost::OnLeaveFullScreen(WebKitWebView*, gpointer data) {
  return static_cast<WebKitPageHost*>(data)->m_events.OnPageFullScreen(false) ? FALSE : TRUE;
}
