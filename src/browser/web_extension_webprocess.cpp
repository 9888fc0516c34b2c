// The web process side of the game page's script bridge, loaded by WebKit
// into every web process of the game window's context (never into the login
// window's: its pages get no object from the client).
//
// Each time a frame's window object is made (signal window-object-cleared of
// the default script world, once per document and frame), window.external
// of that frame gets a JsCallClient function that knows its frame. A call
// sends the frame's URI and the arguments to the UI process, which applies
// the bridge's origin rule: a page cannot forge where a call comes from, and
// an advertising frame from another host is reported as that host. The page
// can replace its own copy of the function (we define it read-only, so only
// by replacing its whole window object, which makes a new one through this
// same path) but never another frame's.
//
// A function belongs to the document it was made for. A script can keep a
// frame's function after the frame has moved on (an ad's about:blank iframe
// pointed at the game's host afterwards): the frame's URI is then that of a
// document the function was never given to. So a call counts only while the
// script context running it is the frame's current one; a kept function of
// a replaced (or detached) document does nothing.
//
// Lifetimes: the function holds a reference on its WebKitFrame (dropped when
// the script engine collects the function), and finds the page by id at call
// time, so a call from a frame whose page has gone does nothing. It holds no
// reference on its context: that would keep the document's whole window
// alive through the function it owns.
#include <webkit2/webkit-web-extension.h>

#include "browser/bridge_message_gtk.h"

namespace {

WebKitWebExtension* g_extension = nullptr;

struct CallSite {
  guint64 pageId;
  WebKitFrame* frame;  // a reference
  WebKitScriptWorld* world;
};

// The call runs in the frame's current document: the context executing it
// is the one the frame has now. A function kept from a replaced document
// runs in that document's context (or its caller's), never in the new one.
bool CallIsFromCurrentDocument(const CallSite& site) {
  JSCContext* running = jsc_context_get_current();
  if (!running) return false;
  JSCContext* current = webkit_frame_get_js_context_for_script_world(site.frame, site.world);
  const bool same = current == running;
  if (current) g_object_unref(current);
  return same;
}

void FreeCallSite(gpointer data) {
  auto* site = static_cast<CallSite*>(data);
  g_object_unref(site->frame);
  g_free(site);
}

// Arguments as the Windows bridge tells them apart: strings (BSTR) and
// everything else. A script number arrives there as VT_I4, which counts as
// "other", so numbers are not strings here either.
void JsCallClient(GPtrArray* args, gpointer data) {
  auto* site = static_cast<CallSite*>(data);
  WebKitWebPage* page = g_extension ? webkit_web_extension_get_page(g_extension, site->pageId) : nullptr;
  if (!page || !CallIsFromCurrentDocument(*site)) return;
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(bs)"));
  for (guint i = 0; args && i < args->len; ++i) {
    auto* value = static_cast<JSCValue*>(g_ptr_array_index(args, i));
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      g_variant_builder_add(&list, "(bs)", TRUE, text ? text : "");
      g_free(text);
    } else {
      g_variant_builder_add(&list, "(bs)", FALSE, "");
    }
  }
  const char* uri = webkit_frame_get_uri(site->frame);
  GVariant* parameters = g_variant_new("(sa(bs))", uri ? uri : "", &list);
  WebKitUserMessage* message = webkit_user_message_new(kBridgeMessageName, parameters);
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  auto* site = static_cast<CallSite*>(g_malloc(sizeof(CallSite)));
  site->pageId = webkit_web_page_get_id(page);
  site->frame = static_cast<WebKitFrame*>(g_object_ref(frame));
  site->world = world;
  JSCValue* function = jsc_value_new_function_variadic(context, "JsCallClient", G_CALLBACK(JsCallClient),
                                                       site, FreeCallSite, G_TYPE_NONE);
  JSCValue* external = jsc_value_new_object(context, nullptr, nullptr);
  // Not writable, not configurable: a script of the page cannot swap the
  // function for its own.
  jsc_value_object_define_property_data(external, "JsCallClient", JSC_VALUE_PROPERTY_ENUMERABLE, function);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, "external", JSC_VALUE_PROPERTY_ENUMERABLE, external);
  g_object_unref(global);
  g_object_unref(external);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_extension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}
