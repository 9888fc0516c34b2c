// Start-up to the first visible window, for two programs started in turn
// (A, B, A, B, ...) under the same Wine: the time from CreateProcess until a
// visible top-level window of the new process exists, found by polling
// EnumWindows every millisecond. Each program is then closed (WM_CLOSE to
// its windows without an owner) and must end before the next start; one
// that asks before closing (a dialog of its own) is ended instead.
//
//   startup_bench RUNS WORK_DIR PROGRAM_A PROGRAM_B
//
// Prints one line per start ("A 123.4") and then "median A 120.1" and
// "median B 20.3", in milliseconds. A program that ends before showing a
// window is timed to its exit instead, marked "A-exit"; one that shows a
// message box is reported as an error.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 30000;

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == search->pid && IsWindowVisible(hwnd)) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CloseOwnerless(HWND hwnd, LPARAM param) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == static_cast<DWORD>(param) && !GetWindow(hwnd, GW_OWNER)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t className[16] = L"";
  GetClassNameW(hwnd, className, 16);
  if (pid == search->pid && IsWindowVisible(hwnd) && std::wstring(className) == L"#32770") {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

bool ShowsDialog(DWORD pid) {
  Search search{pid, nullptr};
  EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring Widen(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n) - 1);
  return wide;
}

enum class Result { Window, Exit, MessageBox, Failed };

Result TimeOne(const std::wstring& program, const std::wstring& workDir, double& ms) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(),
                      &startup, &process))
    return Result::Failed;

  Result result = Result::Failed;
  Search search{process.dwProcessId, nullptr};
  for (;;) {
    EnumWindows(&FindVisible, reinterpret_cast<LPARAM>(&search));
    QueryPerformanceCounter(&now);
    if (search.found) {
      wchar_t className[16] = L"";
      GetClassNameW(search.found, className, 16);
      const bool messageBox = std::wstring(className) == L"#32770" && GetDlgItem(search.found, 0xFFFF);
      result = messageBox ? Result::MessageBox : Result::Window;
      break;
    }
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
      QueryPerformanceCounter(&now);
      result = Result::Exit;
      break;
    }
    if (Milliseconds(start, now, frequency) > kTimeoutMs) break;
  }
  ms = Milliseconds(start, now, frequency);

  if (result == Result::Window) EnumWindows(&CloseOwnerless, process.dwProcessId);
  // A game window asks the player before it closes: that question ends the
  // start at once instead of waiting out the grace time.
  bool ended = false;
  for (int waited = 0; waited < 10000 && !ended; waited += 20) {
    ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    if (!ended && result == Result::Window && ShowsDialog(process.dwProcessId)) break;
  }
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: startup_bench RUNS WORK_DIR PROGRAM_A PROGRAM_B\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::wstring workDir = Widen(argv[2]);
  const std::wstring programs[2] = {Widen(argv[3]), Widen(argv[4])};
  const char* const names[2] = {"A", "B"};
  std::vector<double> times[2];
  bool ok = runs > 0;
  for (int run = 0; run < runs && ok; ++run) {
    for (int p = 0; p < 2; ++p) {
      double ms = 0;
      const Result result = TimeOne(programs[p], workDir, ms);
      if (result == Result::Failed || result == Result::MessageBox) {
        std::printf("%s %s\n", names[p], result == Result::Failed ? "failed" : "showed-a-message-box");
        ok = false;
        break;
      }
      std::printf("%s%s %.1f\n", names[p], result == Result::Exit ? "-exit" : "", ms);
      std::fflush(stdout);
      times[p].push_back(ms);
    }
  }
  if (!ok) return 1;
  std::printf("median A %.1f\nmedian B %.1f\n", Median(times[0]), Median(times[1]));
  return 0;
}
