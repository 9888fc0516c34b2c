// The notification-area icon the boss key leaves behind: one icon record,
// added when shown and deleted when removed or when the object goes, so an
// icon never outlives its window (the shell would keep it until the mouse
// passes over it).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

class TrayIcon {
 public:
  TrayIcon() = default;
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Adds the icon of `owner` with id and callback message; `tip` is cut to
  // the record's 63 bytes without splitting a double-byte character. Adding
  // again while shown fails quietly (the boss key pressed again).
  void Show(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::string& tip);
  void Remove();
  bool IsShown() const { return m_shown; }

 private:
  NOTIFYICONDATAA m_data{};
  bool m_shown = false;
};
