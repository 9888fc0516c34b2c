// Message dialogs of the Linux client: the start-up failures and the close
// question, with the texts the Windows client shows (caption and text in
// UTF-8; callers convert configuration texts with GbkToUtf8).
#pragma once

#include <gtk/gtk.h>

#include <string>

enum class MessageButtons {
  Ok,        // one OK button
  OkCancel,  // OK and Cancel, Cancel preselected: only OK proceeds
};

// Runs the dialog modally over `parent` (null: no owner) and returns true
// when it was answered with OK. Closing it any other way is Cancel.
bool ShowMessageDialog(GtkWindow* parent, const std::string& text, const std::string& caption,
                       MessageButtons buttons);

// A question whose texts come from the configuration (GBK): OK and Cancel,
// Cancel preselected. True: OK.
bool AskQuestionGbk(GtkWindow* parent, const std::string& gbkText, const std::string& gbkCaption);
