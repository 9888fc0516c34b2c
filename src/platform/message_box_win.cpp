#include "platform/message_box_win.h"

#include <string>

#include "platform/text_win.h"

int ShowMessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type) {
  const std::wstring text = Utf8ToWide(utf8Text ? utf8Text : "");
  // Null must stay null: an empty string would give a blank title.
  if (!utf8Caption) return MessageBoxW(owner, text.c_str(), nullptr, type);
  const std::wstring caption = Utf8ToWide(utf8Caption);
  return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

int ShowMessageBoxAnsi(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxA(owner, text ? text : "", caption, type);
}
