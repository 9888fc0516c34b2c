/*
 * Makes a WebKit view whose navigations and page loads a LoginPageEvents can veto.
 * CreateLoginPageView connects the handlers and starts the load; decide-policy then asks about
 * navigations, load-changed about the main document's loads. The signals carry events as a raw
 * pointer, so it must live as long as they can fire.
 */
#include "login/login_page_webkit.h"

#include "browser/web_view_webkit.h"

namespace {

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  // Null when the request has no headers or no Referer, so OnNavigation must accept that.
  const char* starter = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  if (!static_cast<LoginPageEvents*>(data)->OnNavigation(webkit_uri_request_get_uri(request), starter))
    return FALSE;
  // Ignoring cancels the navigation; TRUE then keeps WebKit's default handler from deciding it as
  // well.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* events = static_cast<LoginPageEvents*>(data);
  // WebKit sends FINISHED after a failed or stopped load too, so it does not mean success.
  if (event == WEBKIT_LOAD_FINISHED) events->OnLoadFinished();
  // Only the view's own document reports its loads here, never a frame.
  if ((event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) &&
      events->OnPageLoadStarted(webkit_web_view_get_uri(view)))
    webkit_web_view_stop_loading(view);
}

bool IsHandOff(const char* uri, gpointer data) { return static_cast<LoginPageEvents*>(data)->IsHandOff(uri); }

}  // namespace

GtkWidget* CreateLoginPageView(WebKitWebContext* context, const std::string& utf8Url,
                               LoginPageEvents* events) {
  GtkWidget* view = events ? CreateWebView(context, &IsHandOff, events) : CreateWebView(context);
  if (events) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(&OnDecidePolicy), events);
    g_signal_connect(view, "load-changed", G_CALLBACK(&OnLoadChanged), events);
  }
  // Last, so that the handlers already see the first navigation.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), utf8Url.c_str());
  return view;
}
