// Drives a program of ours from outside, as a player would: starts it, finds
// its windows, reads and answers its message boxes, waits for its exit code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};

// Visible top-level windows of any process, by its id.
std::vector<HWND> VisibleTopLevelWindowsOf(DWORD pid);

class DrivenProcess {
 public:
  DrivenProcess() = default;
  ~DrivenProcess();  // kills the process if it is still running
  DrivenProcess(const DrivenProcess&) = delete;
  DrivenProcess& operator=(const DrivenProcess&) = delete;

  // Starts `exe` (UTF-8 path) with `workDir` as its current directory.
  // False when the system refuses it; only a sharing violation (the image
  // still held open by a writer) is tried again, for up to 5 s, and each
  // such retry is written to stderr.
  bool Start(const std::string& exe, const std::string& workDir);
  // GetLastError of the last refused start.
  DWORD StartError() const { return m_startError; }

  DWORD Pid() const { return m_info.dwProcessId; }
  bool HasExited(DWORD waitMs = 0) const;
  // Waits until the process has handled all its queued input and waits for
  // more (WaitForInputIdle); false on time-out.
  bool WaitForInputIdle(DWORD timeoutMs) const { return ::WaitForInputIdle(m_info.hProcess, timeoutMs) == 0; }
  // Exit code once the process has ended within `timeoutMs`; false on time-out.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);

  // Visible top-level windows of the process (message boxes included).
  std::vector<HWND> TopLevelWindows() const { return VisibleTopLevelWindowsOf(m_info.dwProcessId); }
  // Waits for a message box (#32770 dialog with a static text) of the process.
  bool WaitForMessageBox(DWORD timeoutMs, MessageBoxInfo* box) const;

 private:
  PROCESS_INFORMATION m_info{};
  DWORD m_startError = 0;
};

// Answers a message box with the given button (IDOK, IDCANCEL).
void AnswerMessageBox(HWND box, int button);

std::string WindowTextUtf8(HWND hwnd);
std::string ClassNameOf(HWND hwnd);

// A window's rectangle, and its client area's, in screen coordinates.
RECT WindowRectOf(HWND hwnd);
RECT ScreenClientRect(HWND hwnd);

// UTF-8 helpers for paths in tests.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
