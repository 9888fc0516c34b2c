// Helpers for driving real windows in the framework tests: a bounded
// message pump and an answerer for message boxes shown on this thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Pumps this thread's messages (through RoutePreTranslateMessage, as our
// loops do) until done() holds or timeoutMs passes. Returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);

// Removes every message still queued for this thread (WM_QUIT included).
void DrainMessages();

// Answers the next message box this thread shows: a thread timer, which the
// box's own modal loop dispatches, finds the box (a #32770 window of this
// thread without framework object), records its caption and text and
// presses `answer`. One answerer at a time.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(int answer);
  ~MessageBoxAnswerer();
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  bool answered() const { return m_answered; }
  const std::wstring& caption() const { return m_caption; }
  const std::wstring& text() const { return m_text; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  static MessageBoxAnswerer* s_active;

  int m_answer;
  UINT_PTR m_timer = 0;
  bool m_answered = false;
  std::wstring m_caption;
  std::wstring m_text;
};
