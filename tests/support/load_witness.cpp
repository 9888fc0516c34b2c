// A module that says when it is loaded: on process attach it appends
// "<process id> loaded" and a line end to the file named by LOAD_WITNESS_LOG
// (nothing without the variable). Tests put its bytes where a program must
// refuse to load a module (a tampered copy of a DLL it checks) and read the
// file afterwards.
#include <windows.h>

#include <cstdio>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t log[MAX_PATH] = L"";
  const DWORD n = GetEnvironmentVariableW(L"LOAD_WITNESS_LOG", log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  const HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lu loaded\n", GetCurrentProcessId());
  DWORD written = 0;
  if (length > 0) WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
  return TRUE;
}
