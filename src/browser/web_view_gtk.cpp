/*
 * Sets up two web contexts over one website data manager, builds views in whichever context the
 * caller passes, and calls functions of the pages in them. Init makes the data manager first,
 * since both contexts are constructed from it. CreateWebView attaches the style sheet and signal
 * handlers before it returns the view, so they are in place before its first load.
 */
#include "browser/web_view_gtk.h"

#include "browser/open_link_gtk.h"
#include "browser/page_policies_gtk.h"

namespace {

// Hidden scroll bars leave the page scrollable by keys and wheel, as a
// document without scroll bars is in the Windows browser control.
constexpr char kNoScrollBars[] = "::-webkit-scrollbar { display: none; width: 0; height: 0; }";

gboolean NoContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

// A page that opens a window (target="_blank", window.open) gets no window
// of ours; a web link goes to the desktop's browser, as the Windows control
// opens such windows in the system's browser.
gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer) {
  // FALSE leaves other decisions to the handlers connected later and, failing those, to WebKit's
  // default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri) OpenLinkWithDesktop(GTK_WIDGET(view), uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// For base /home/u/.local/share and name abc the result is /home/u/.local/share/launcher/abc.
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
  // Without a storage file WebKit keeps cookies in memory only. The cookie manager belongs to the
  // data manager, so one call serves both contexts.
  char* cookies = g_build_filename(data.c_str(), "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(m_data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  m_login = webkit_web_context_new_with_website_data_manager(m_data);
  m_game = webkit_web_context_new_with_website_data_manager(m_data);
  RefuseDownloads(m_login);
  RefuseDownloads(m_game);
  // Only the game context gets the directory, so login pages load no extension from it. It must be
  // set before the context loads anything, because web processes load their extensions as they
  // start.
  if (!extensionDirectory.empty())
    webkit_web_context_set_web_extensions_directory(m_game, extensionDirectory.c_str());
}

GtkWidget* CreateWebView(WebKitWebContext* context) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  // The view holds its own reference to the content manager by now.
  g_object_unref(content);
  g_signal_connect(view, "context-menu", G_CALLBACK(NoContextMenu), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  RefusePageActions(view);
  return view;
}

// name is pasted into the script, so it must be a plain function name and never text from outside.
// With name f and two arguments the body is: if (typeof f === 'function') f(a0, a1); the typeof
// test keeps a missing function from raising an error.
void CallPageFunction(WebKitWebView* view, const std::string& name,
                      const std::vector<std::string>& utf8Args) {
  // The arguments travel as variables of the function body, never pasted
  // into script text: no quoting can go wrong.
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  std::string call = "if (typeof " + name + " === 'function') " + name + "(";
  for (size_t i = 0; i < utf8Args.size(); ++i) {
    const std::string variable = "a" + std::to_string(i);
    // g_variant_new_string needs valid UTF-8, and c_str() ends the argument at its first NUL byte.
    g_variant_builder_add(&arguments, "{sv}", variable.c_str(), g_variant_new_string(utf8Args[i].c_str()));
    call += (i ? ", " : "") + variable;
  }
  call += ");";
  // The null world name selects the page's own script world, where its global functions are
  // visible.
  webkit_web_view_call_async_javascript_function(view, call.c_str(), -1, g_variant_builder_end(&arguments),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}
