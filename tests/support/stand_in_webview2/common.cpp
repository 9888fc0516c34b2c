/*
 * Appends lines to the log, turns text into its log, JSON and COM-allocated forms, and defers
 * tasks to the calling thread's message loop. Post and PostAfter first store the task in
 * thread-local state, then post a message or start a timer on a hidden message-only window.
 * PumpProc takes the task out again and runs it once that message is dispatched, so a thread that
 * stops pumping messages runs no more tasks.
 */
#include "common.h"

#include <cwchar>
#include <deque>

namespace stand_in_webview2 {

void Log(const std::wstring& line) {
  const std::wstring path = EnvironmentValue(L"STAND_IN_WEBVIEW2_LOG");
  if (path.empty()) return;
  // With append access alone, each write lands at the current end of the file, so processes
  // sharing the log do not overwrite each other's lines.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string bytes = ToUtf8(line) + "\n";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring Quote(const wchar_t* text) {
  if (!text) return L"null";
  std::wstring out = L"\"";
  for (const wchar_t* c = text; *c; ++c) {
    switch (*c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        out.push_back(*c);
    }
  }
  return out + L"\"";
}

std::wstring Hex(unsigned long value) {
  wchar_t text[16];
  // Pads to eight digits: 5 gives 0x00000005. That is ten characters and a terminator, within the
  // 16.
  swprintf(text, 16, L"0x%08lx", value);
  return text;
}

HRESULT CopyOut(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The terminator is counted too: "ab" takes (2 + 1) * 2 = 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

std::wstring JsonString(const std::wstring& text) {
  std::wstring out = L"\"";
  for (const wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out.push_back(L'\\');
      out.push_back(c);
    } else if (c < 0x20) {
      wchar_t escape[8];
      swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  return out + L"\"";
}

namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr wchar_t kPumpClass[] = L"StandInWebView2Pump";

// One queue and one message-only window per thread that uses the stand-in
// (the runtime's objects belong to the thread that created them).
thread_local std::deque<std::function<void()>> t_tasks;
thread_local HWND t_pump = nullptr;
thread_local std::vector<std::pair<UINT_PTR, std::function<void()>>> t_timed;
thread_local UINT_PTR t_nextTimer = 0;

// An exception must not unwind out of a window procedure into the system, so it ends here as a log
// line.
void Run(std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    Log(L"task-failed");
  }
}

LRESULT CALLBACK PumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    // Windows timers repeat until killed; this makes the task run once.
    KillTimer(hwnd, wParam);
    for (auto it = t_timed.begin(); it != t_timed.end(); ++it) {
      if (it->first != wParam) continue;
      // Taken out of the list before it runs, because the task may call PostAfter, which can
      // reallocate t_timed and invalidate the iterator.
      std::function<void()> task = std::move(it->second);
      t_timed.erase(it);
      Run(task);
      break;
    }
    return 0;
  }
  if (message != kRunTask) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (t_tasks.empty()) return 0;
  std::function<void()> task = std::move(t_tasks.front());
  t_tasks.pop_front();
  Run(task);
  return 0;
}

HWND Pump() {
  if (t_pump && IsWindow(t_pump)) return t_pump;
  HINSTANCE module = nullptr;
  // Looks up the module that contains PumpProc, which need not be the executable, and leaves its
  // reference count alone.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&PumpProc), &module);
  WNDCLASSW wc{};
  wc.lpfnWndProc = PumpProc;
  wc.hInstance = module;
  wc.lpszClassName = kPumpClass;
  RegisterClassW(&wc);  // fails harmlessly when another thread registered it
  t_pump = CreateWindowExW(0, kPumpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  return t_pump;
}

}  // namespace

void Post(std::function<void()> task) {
  const HWND pump = Pump();
  if (!pump) return;
  t_tasks.push_back(std::move(task));
  PostMessageW(pump, kRunTask, 0, 0);
}

void PostAfter(UINT ms, std::function<void()> task) {
  const HWND pump = Pump();
  if (!pump) return;
  // Ids start at 1 and come back as the wParam of WM_TIMER, where PumpProc matches them.
  const UINT_PTR id = ++t_nextTimer;
  t_timed.emplace_back(id, std::move(task));
  SetTimer(pump, id, ms, nullptr);
}

}  // namespace stand_in_webview2
