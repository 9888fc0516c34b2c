#include "browser/script_dialog_webkit.h"

#include <webkit2/webkit2.h>

namespace {

// A dialog of the window's own, never of the page: its caption is the
// window's, and it is modal to it as the engine's own would be.
GtkWidget* NewDialog(GtkWidget* view, WebKitScriptDialogType type, const char* message) {
  GtkWidget* top = gtk_widget_get_toplevel(view);
  GtkWindow* parent = top && gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  const bool question = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  // The message goes in as an argument of "%s": a page's '%' is text.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, question ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK,
      "%s", message ? message : "");
  const char* caption = parent ? gtk_window_get_title(parent) : nullptr;
  gtk_window_set_title(GTK_WINDOW(dialog), caption ? caption : "");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return dialog;
}

// The engine waits for the answer (the page's script is stopped meanwhile),
// as it does with its own dialogs: the dialog runs its own loop here.
gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
  GtkWidget* dialog = NewDialog(GTK_WIDGET(view), type, webkit_script_dialog_get_message(script));
  GtkWidget* entry = nullptr;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry = gtk_entry_new();
    const char* text = webkit_script_dialog_prompt_get_default_text(script);
    gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE,
                     FALSE, 0);
    gtk_widget_show(entry);
  }
  const bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(script, confirmed);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // No text set is the engine's null: what Cancel answers.
      if (confirmed) webkit_script_dialog_prompt_set_text(script, gtk_entry_get_text(GTK_ENTRY(entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  gtk_widget_destroy(dialog);
  return TRUE;
}

}  // namespace

void CaptionScriptDialogs(GtkWidget* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
}
