// The page host of WebKitGTK (page_host.h): a web view of ours
// (CreateWebView) placed in the window's PlacedLayout, with the script
// bridge's messages from the web process (web_extension_webprocess.cpp), the
// navigation policy, the load events and the page's own full screen turned
// into PageHostEvents. The bridge exists only in a context whose web
// processes load it (the game's); a view of the login context hears none.
//
// The view widget belongs to the layout it was put into and goes with the
// window; the host lets go of it then (it is told by the widget's destroy
// signal), so calls after that do nothing.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "browser/page_host.h"

class WebKitPageHost final : public PageHost {
 public:
  // A new view in context, put into layer at area.
  WebKitPageHost(WebKitWebContext* context, GtkWidget* layer, const PageArea& area, PageHostEvents& events);
  ~WebKitPageHost() override;
  WebKitPageHost(const WebKitPageHost&) = delete;
  WebKitPageHost& operator=(const WebKitPageHost&) = delete;

  void Navigate(const GbkText& url) override;
  std::u16string TopUrl() override;
  void Place(const PageArea& area) override;
  void Show(bool shown) override;
  void RedrawNow() override;
  bool CallFunction(const char* name, const std::vector<GbkText>& args) override;
  void ClearBrowsingData() override;

 private:
  static bool Takes(const char* uri, gpointer self);
  static gboolean OnUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnEnterFullScreen(WebKitWebView* view, gpointer self);
  static gboolean OnLeaveFullScreen(WebKitWebView* view, gpointer self);
  static void OnDestroyed(GtkWidget* view, gpointer self);

  WebKitWebContext* m_context;  // the window's, outlives the host
  GtkWidget* m_layer;
  GtkWidget* m_view;  // owned by m_layer; null once destroyed
  PageHostEvents& m_events;
};
