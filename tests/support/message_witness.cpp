// Witnesses, from inside another program, the messages its threads take
// from their queues. A test sets a global WH_GETMESSAGE hook with this
// module (SetWindowsHookEx, thread 0); the system then loads the module into
// each program that takes a message and calls WitnessGetMessage there. For
// every message taken off a queue (PM_REMOVE) whose number is listed in
// MESSAGE_WITNESS_WATCH (decimal, comma-separated) and whose wParam is not
// 0, it appends "<process id> <message>" and a line end to the file named by
// MESSAGE_WITNESS_LOG. A program without both variables writes nothing.
//
// Tests use it to see a decision a program only tells itself, such as the
// outcome an update check posts to its own window: the line is written as
// the window's thread takes the message, after the poster's last act.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

struct Settings {
  bool read = false;
  wchar_t log[MAX_PATH] = L"";
  wchar_t watch[256] = L"";
};

// Read once per process: the variables come with the program's start.
const Settings& CurrentSettings() {
  static Settings settings;
  if (!settings.read) {
    const DWORD logLength = GetEnvironmentVariableW(L"MESSAGE_WITNESS_LOG", settings.log, MAX_PATH);
    if (logLength == 0 || logLength >= MAX_PATH) settings.log[0] = L'\0';
    const DWORD watchLength = GetEnvironmentVariableW(L"MESSAGE_WITNESS_WATCH", settings.watch, 256);
    if (watchLength == 0 || watchLength >= 256) settings.watch[0] = L'\0';
    settings.read = true;
  }
  return settings;
}

bool Watched(const wchar_t* list, UINT message) {
  for (const wchar_t* p = list; *p;) {
    wchar_t* end = nullptr;
    const unsigned long number = std::wcstoul(p, &end, 10);
    if (end == p) return false;
    if (number == message) return true;
    if (*end != L',') return false;
    p = end + 1;
  }
  return false;
}

void Append(const wchar_t* path, UINT message) {
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[48];
  const int length = std::snprintf(line, sizeof line, "%lu %u\n", GetCurrentProcessId(), message);
  DWORD written = 0;
  if (length > 0) WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    WitnessGetMessage(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE) {
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    const Settings& settings = CurrentSettings();
    if (msg && msg->wParam != 0 && settings.log[0] && Watched(settings.watch, msg->message)) {
      Append(settings.log, msg->message);
    }
  }
  return CallNextHookEx(nullptr, code, removal, message);
}
