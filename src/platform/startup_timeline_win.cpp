#include "platform/startup_timeline.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Timeline {
  bool checked = false;
  wchar_t path[MAX_PATH] = L"";
  // The first mark's distance from process creation (coarse clock), later
  // marks add the fine counter's progress since then.
  double firstMs = 0;
  LARGE_INTEGER firstCount{};
  LARGE_INTEGER frequency{};
};

Timeline g_timeline;

double FileTimeMs(const FILETIME& t) {
  return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
         10000.0;
}

}  // namespace

void MarkStartup(const char* step) {
  Timeline& t = g_timeline;
  if (!t.checked) {
    t.checked = true;
    const DWORD n = ::GetEnvironmentVariableW(L"LAUNCHER_TIMELINE", t.path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) t.path[0] = L'\0';
    if (t.path[0] == L'\0') return;
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    ::GetSystemTimeAsFileTime(&now);
    t.firstMs = FileTimeMs(now) - FileTimeMs(created);
    ::QueryPerformanceFrequency(&t.frequency);
    ::QueryPerformanceCounter(&t.firstCount);
  }
  if (t.path[0] == L'\0' || t.frequency.QuadPart == 0) return;
  LARGE_INTEGER count{};
  ::QueryPerformanceCounter(&count);
  const double ms =
      t.firstMs + static_cast<double>(count.QuadPart - t.firstCount.QuadPart) * 1000.0 / t.frequency.QuadPart;
  // Tenths of a millisecond written by hand: printf would bring mingw's
  // whole formatting code into launcher.exe for a diagnostic.
  const long long tenths = static_cast<long long>(ms * 10 + 0.5);
  const std::string line =
      std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + step + "\n";
  if (FILE* file = _wfopen(t.path, L"a")) {
    std::fputs(line.c_str(), file);
    std::fclose(file);
  }
}
