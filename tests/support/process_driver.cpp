/*
 * Starts a child process and watches it through its process handle, its id and its windows. Start
 * fills m_info, which the waits, the window searches and the destructor read, so it comes first. A
 * window search takes one snapshot with EnumWindows and keeps what belongs to the id; the message
 * box wait repeats that snapshot until a dialog matches, the process ends or time runs out. Widen
 * and Narrow convert between the callers' UTF-8 and the system's UTF-16.
 */
#include "process_driver.h"

#include <cstdio>

namespace {

struct EnumState {
  DWORD pid;
  std::vector<HWND>* out;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == state->pid && IsWindowVisible(hwnd)) state->out->push_back(hwnd);
  // TRUE keeps the enumeration going, so a process with several windows gets them all listed.
  return TRUE;
}

}  // namespace

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  // This call only measures. The length is passed explicitly, so n counts no terminator and is the
  // exact size of the result.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string WindowTextUtf8(HWND hwnd) {
  wchar_t buf[1024] = L"";
  GetWindowTextW(hwnd, buf, 1024);
  return Narrow(buf);
}

std::string ClassNameOf(HWND hwnd) {
  wchar_t buf[256] = L"";
  GetClassNameW(hwnd, buf, 256);
  return Narrow(buf);
}

RECT WindowRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT ScreenClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // The RECT is mapped as two points: an 800x600 client area with its origin at (100, 50) goes
  // from {0, 0, 800, 600} to {100, 50, 900, 650}.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

DrivenProcess::~DrivenProcess() {
  if (m_info.hProcess) {
    if (!HasExited()) {
      TerminateProcess(m_info.hProcess, 99);
      // TerminateProcess returns before the process is gone, so its end is awaited here, for at
      // most 5 s.
      WaitForSingleObject(m_info.hProcess, 5000);
    }
    CloseHandle(m_info.hProcess);
    CloseHandle(m_info.hThread);
  }
}

bool DrivenProcess::Start(const std::string& exe, const std::string& workDir) {
  // The quotes keep a path with spaces together as the program name. CreateProcessW may write into
  // this string, so it must stay a modifiable buffer.
  std::wstring cmd = L"\"" + Widen(exe) + L"\"";
  std::wstring dir = Widen(workDir);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // The one refusal that passes: a sharing violation, while another handle
  // still holds the freshly written image open for writing. It is said
  // aloud and tried again for a while; any other refusal is the answer, at
  // once, so that a program that cannot start is never hidden.
  constexpr DWORD kHeldImageWaitMs = 5000;
  const DWORD first = GetTickCount();
  for (;;) {
    if (CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                       dir.empty() ? nullptr : dir.c_str(), &si, &m_info)) {
      return true;
    }
    m_startError = GetLastError();
    if (m_startError != ERROR_SHARING_VIOLATION || GetTickCount() - first >= kHeldImageWaitMs) return false;
    std::fprintf(stderr, "[ driver ] %s is held open (sharing violation); starting it again\n", exe.c_str());
    Sleep(50);
  }
}

bool DrivenProcess::HasExited(DWORD waitMs) const {
  // A process that was never started counts as not exited, which makes WaitForExit answer false at
  // once.
  return m_info.hProcess && WaitForSingleObject(m_info.hProcess, waitMs) == WAIT_OBJECT_0;
}

bool DrivenProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  if (!HasExited(timeoutMs)) return false;
  GetExitCodeProcess(m_info.hProcess, exitCode);
  return true;
}

std::vector<HWND> VisibleTopLevelWindowsOf(DWORD pid) {
  std::vector<HWND> out;
  EnumState state{pid, &out};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&state));
  return out;
}

bool DrivenProcess::WaitForMessageBox(DWORD timeoutMs, MessageBoxInfo* box) const {
  DWORD start = GetTickCount();
  for (;;) {
    for (HWND hwnd : TopLevelWindows()) {
      if (ClassNameOf(hwnd) != "#32770") continue;
      // The message box's text is its static child with id 0xFFFF.
      HWND text = GetDlgItem(hwnd, 0xFFFF);
      if (!text) continue;
      box->hwnd = hwnd;
      box->caption = WindowTextUtf8(hwnd);
      box->text = WindowTextUtf8(text);
      return true;
    }
    // Tested after the search, so even a time-out of 0 looks at the windows once.
    if (HasExited() || GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
}

void AnswerMessageBox(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}
