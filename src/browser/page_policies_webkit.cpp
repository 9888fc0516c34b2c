#include "browser/page_policies_webkit.h"

#include <libsoup/soup.h>

namespace {

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Cancelled here, the download never gets a destination: nothing is
  // created or replaced on disk.
  webkit_download_cancel(download);
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const bool attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

// A response the view would not show becomes a download: it is refused
// instead, which ends that frame's load and leaves the rest of the page
// running.
gboolean OnDecideResponse(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(responseDecision);
  if (webkit_response_policy_decision_is_mime_type_supported(responseDecision) &&
      !(response && IsAttachment(response)))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean NoPrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

// The targets the engine reads a link from when something is dropped.
bool CarriesLink(GdkDragContext* context) {
  static const char* const kLinkTargets[] = {"text/uri-list", "_NETSCAPE_URL", "text/x-moz-url"};
  for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
    char* name = gdk_atom_name(GDK_POINTER_TO_ATOM(item->data));
    bool link = false;
    for (const char* target : kLinkTargets) link = link || g_strcmp0(name, target) == 0;
    g_free(name);
    if (link) return true;
  }
  return false;
}

// Connected before the engine's own drag handlers run (they are the
// class's, or connected after): TRUE ends the signal there.
gboolean OnDragMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!CarriesLink(context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean OnDragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!CarriesLink(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

}  // namespace

void RefuseDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

void RefusePageActions(GtkWidget* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecideResponse), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(NoPrint), nullptr);
  g_signal_connect(view, "drag-motion", G_CALLBACK(OnDragMotion), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(OnDragDrop), nullptr);
}
