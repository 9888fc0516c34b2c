/*
 * Shows a blocking GTK message box and reduces its response to OK or not OK. The GBK variant
 * converts both texts and always asks with two buttons.
 */
#include "platform/message_box_gtk.h"

#include "platform/text_gtk.h"

// The text goes through a "%s" format, so percent signs in it appear literally.
bool ShowMessageDialog(GtkWindow* parent, const std::string& text, const std::string& caption,
                       MessageButtons buttons) {
  // No icon: the Windows client's boxes carry none either.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, parent ? GTK_DIALOG_MODAL : GtkDialogFlags(0), GTK_MESSAGE_OTHER,
      buttons == MessageButtons::Ok ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  // Above the skinned windows, which stay above ordinary ones.
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Enter and the initial focus both land on Cancel, so a stray key press does not confirm.
  if (buttons == MessageButtons::OkCancel) {
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    if (GtkWidget* cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL))
      gtk_widget_grab_focus(cancel);
  }
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}

bool AskQuestionGbk(GtkWindow* parent, const std::string& gbkText, const std::string& gbkCaption) {
  return ShowMessageDialog(parent, GbkToUtf8(gbkText), GbkToUtf8(gbkCaption), MessageButtons::OkCancel);
}
