#include "browser/web_view_webkit.h"

#include "app/renderer_rules_gtk.h"
#include "browser/link_kind.h"
#include "browser/open_link_gtk.h"
#include "browser/page_policies_webkit.h"
#include "browser/script_dialog_webkit.h"

namespace {

// Hidden scroll bars leave the page scrollable by keys and wheel, as a
// document without scroll bars is in the Windows browser control.
constexpr char kNoScrollBars[] = "::-webkit-scrollbar { display: none; width: 0; height: 0; }";

gboolean NoContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

// Every new window a page asks for (target="_blank", a form with that
// target, window.open with any name or features) gets no window of ours: a
// web link goes to the desktop's browser, as the Windows control opens such
// windows in the system's browser, and only after the player clicked (a page
// must not open browser windows on its own); anything else opens nothing.
void OpenNewWindow(WebKitWebView* view, WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || !webkit_navigation_action_is_user_gesture(action)) return;
  // Nothing may unwind into GLib's C frames: out of memory opens nothing.
  try {
    OpenLinkWithDesktop(GTK_WIDGET(view), uri);
  } catch (...) {
  }
}

// window.open: the answer is null, the script's "no window" (as from a popup
// blocker), whatever happened to the link.
GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  OpenNewWindow(view, action);
  return nullptr;
}

// A navigation of the page or of a frame to a scheme the engine has no page
// for (mailto:, a chat program's) would replace that document with an error
// page: it goes to the desktop after a click, and is dropped otherwise; the
// document stays. The caller's exception comes first (the login page's
// hand-off marker is no address either, but the login window's to take).
struct SchemeRule {
  CallerTakes takes = nullptr;
  gpointer data = nullptr;
};

void FreeSchemeRule(gpointer rule, GClosure*) { delete static_cast<SchemeRule*>(rule); }

gboolean OnDecideNavigation(WebKitWebView* view, WebKitNavigationPolicyDecision* decision,
                            const SchemeRule& rule) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || (rule.takes && rule.takes(uri, rule.data))) return FALSE;
  // Nothing may unwind into GLib's C frames: reading the page's address
  // allocates; out of memory there refuses the navigation, the page stays.
  LinkKind kind = LinkKind::Refused;
  try {
    kind = ClassifyLink(uri);
  } catch (...) {
  }
  if (kind == LinkKind::Web || kind == LinkKind::InPage) return FALSE;
  if (kind == LinkKind::External && webkit_navigation_action_is_user_gesture(action)) {
    try {
      HandLinkToDesktop(GTK_WIDGET(view), uri);
    } catch (...) {
    }
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return OnDecideNavigation(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision),
                              *static_cast<const SchemeRule*>(data));
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  OpenNewWindow(view, webkit_navigation_policy_decision_get_navigation_action(
                          WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

std::string DataFolder(const char* base, const std::string& name) {
  char* path = g_build_filename(base, "launcher", name.c_str(), nullptr);
  std::string folder(path);
  g_free(path);
  return folder;
}

}  // namespace

WebEnvironment::~WebEnvironment() {
  if (m_game) g_object_unref(m_game);
  if (m_login) g_object_unref(m_login);
  if (m_data) g_object_unref(m_data);
}

void WebEnvironment::Init(const std::string& name, const std::string& extensionDirectory) {
  const std::string data = DataFolder(g_get_user_data_dir(), name);
  const std::string cache = DataFolder(g_get_user_cache_dir(), name);
  m_data =
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                               data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  char* cookies = g_build_filename(data.c_str(), "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(m_data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  m_login = webkit_web_context_new_with_website_data_manager(m_data);
  m_game = webkit_web_context_new_with_website_data_manager(m_data);
  RefuseDownloads(m_login);
  RefuseDownloads(m_game);
  if (!extensionDirectory.empty())
    webkit_web_context_set_web_extensions_directory(m_game, extensionDirectory.c_str());
}

GtkWidget* CreateWebView(WebKitWebContext* context, CallerTakes takes, gpointer data) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  // Off where this machine draws canvases faster on the CPU (renderer_rules.h).
  webkit_settings_set_enable_2d_canvas_acceleration(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                    Accelerates2dCanvas(ProbeRenderingMachine()));
  g_signal_connect(view, "context-menu", G_CALLBACK(NoContextMenu), nullptr);
  RefusePageActions(view);
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(OnDecidePolicy), new SchemeRule{takes, data},
                        &FreeSchemeRule, static_cast<GConnectFlags>(0));
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
  CaptionScriptDialogs(view);
  return view;
}

void CallPageFunction(WebKitWebView* view, const std::string& name,
                      const std::vector<std::string>& utf8Args) {
  // The arguments travel as variables of the function body, never pasted
  // into script text: no quoting can go wrong.
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  std::string call = "if (typeof " + name + " === 'function') " + name + "(";
  for (size_t i = 0; i < utf8Args.size(); ++i) {
    const std::string variable = "a" + std::to_string(i);
    g_variant_builder_add(&arguments, "{sv}", variable.c_str(), g_variant_new_string(utf8Args[i].c_str()));
    call += (i ? ", " : "") + variable;
  }
  call += ");";
  webkit_web_view_call_async_javascript_function(view, call.c_str(), -1, g_variant_builder_end(&arguments),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}
