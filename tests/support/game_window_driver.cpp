/*
 * Supports tests that drive the game window of a separate Windows process: it prepares the
 * registry and configuration text, finds windows and processes, ends them, and counts their GUI
 * objects. Searches go through EnumWindows, whose callbacks receive a pointer to a small state
 * struct on the caller's stack and write their results there. Processes are therefore found by
 * their top-level windows, and one without any is not seen.
 */
#include "game_window_driver.h"

#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const wchar_t kClassKey[] = L"CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";

// The registry wants the size in bytes with the terminating null: "Apartment" has 9 characters, so
// 20 bytes are written.
bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

struct FindState {
  DWORD pid;
  HWND found;
};

// The game window is told from the process's other windows by being visible and having a child
// with control id 170. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindGame(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<FindState*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == state->pid && IsWindowVisible(hwnd) && GetDlgItem(hwnd, 170)) {
    state->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

struct ProcState {
  std::wstring exe;
  DWORD except;
  std::vector<DWORD>* out;
};

BOOL CALLBACK CollectProcess(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<ProcState*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == state->except || pid == GetCurrentProcessId()) return TRUE;
  // A process with several top-level windows is listed once.
  for (DWORD seen : *state->out)
    if (seen == pid) return TRUE;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return TRUE;
  wchar_t path[MAX_PATH * 2] = L"";
  DWORD size = MAX_PATH * 2;
  if (QueryFullProcessImageNameW(process, 0, path, &size) && lstrcmpiW(path, state->exe.c_str()) == 0)
    state->out->push_back(pid);
  CloseHandle(process);
  return TRUE;
}

}  // namespace

bool RegisterStandInBrowserDll(const std::wstring& dll) {
  if (GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The key's default value names the DLL that COM loads for this class in process.
  const bool ok = SetString(key, nullptr, dll) && SetString(key, L"ThreadingModel", L"Apartment");
  RegCloseKey(key);
  return ok;
}

std::string SampleConfigWith(const std::string& sampleDir,
                             const std::vector<std::pair<std::string, std::string>>& globals) {
  std::string text = ReadText(sampleDir + "/cg.txt");
  for (const auto& [key, value] : globals) {
    // The leading newline ties the match to the start of a line, so "port" does not match inside
    // "report=".
    const std::string line = "\n" + key + "=";
    const size_t at = text.find(line);
    if (at == std::string::npos) {
      const size_t global = text.find("[global]");
      if (global == std::string::npos) continue;
      const size_t eol = text.find('\n', global);
      // A missing key goes directly under the [global] header, so of several added keys the last
      // one stands first.
      text.insert(eol + 1, key + "=" + value + "\r\n");
      continue;
    }
    // Only the value is replaced and the line ending stays: "port=80\r\n" with 8080 becomes
    // "port=8080\r\n".
    size_t end = text.find_first_of("\r\n", at + line.size());
    if (end == std::string::npos) end = text.size();
    text.replace(at + line.size(), end - (at + line.size()), value);
  }
  return text;
}

// Wraps the text in quotes and puts a backslash before each quote or backslash: a"b becomes
// "a\"b".
std::string ScenarioString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Looks at least once, even with a timeout of 0. The unsigned subtraction stays right when the
// tick count wraps round to 0.
HWND FindGameWindow(DWORD pid, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    FindState state{pid, nullptr};
    EnumWindows(&FindGame, reinterpret_cast<LPARAM>(&state));
    if (state.found) return state.found;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::vector<DWORD> ProcessesRunning(const std::string& exePath, DWORD except) {
  std::vector<DWORD> out;
  // The system reports image paths with backslashes, and the comparison ignores case but not the
  // kind of slash.
  std::wstring exe = Widen(exePath);
  for (auto& c : exe)
    if (c == L'/') c = L'\\';
  ProcState state{exe, except, &out};
  EnumWindows(&CollectProcess, reinterpret_cast<LPARAM>(&state));
  return out;
}

void KillProcess(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) return;
  TerminateProcess(process, 99);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
  // The process is gone before its windows are: wait until none is left on
  // the display, so that the next test's windows are not hidden behind them.
  const DWORD start = GetTickCount();
  while (!VisibleTopLevelWindowsOf(pid).empty() && GetTickCount() - start < 5000) Sleep(50);
}

std::string ReadText(const std::string& path) {
  std::string text;
  // Binary mode keeps "\r\n" as it is in the file. A file that cannot be opened gives an empty
  // string.
  FILE* f = _wfopen(Widen(path).c_str(), L"rb");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

namespace {

// GDI objects in use in another process, counted in its GDI handle table,
// which the process environment block points to (GdiSharedHandleTable;
// 65536 entries of 24 bytes, the object type in byte 14, 0 when free). Wine
// keeps this table as Windows does, while its GetGuiResources answers 0.
// Stock objects count too: compare counts, not absolute figures.
bool GdiHandleTableCount(HANDLE process, DWORD* count) {
  constexpr size_t kEntries = 0x10000, kEntrySize = 24, kTypeOffset = 14, kChunk = 4096;
  constexpr size_t kPebHandleTable = 0xF8;  // offset in the 64-bit PEB
  PROCESS_BASIC_INFORMATION info{};
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
    return false;
  // The table's address is valid only in the other process, so both this pointer and the entries
  // are copied with ReadProcessMemory.
  ULONG_PTR table = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(info.PebBaseAddress) + kPebHandleTable,
                         &table, sizeof table, &read) ||
      read != sizeof table || !table) {
    return false;
  }
  std::vector<uint8_t> entries(kChunk * kEntrySize);
  DWORD used = 0;
  // Reads 16 chunks of 4096 entries, 98304 bytes each; a short read fails the whole count, so
  // *count is never a partial figure.
  for (size_t first = 0; first < kEntries; first += kChunk) {
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table + first * kEntrySize), entries.data(),
                           entries.size(), &read) ||
        read != entries.size()) {
      return false;
    }
    for (size_t i = 0; i < kChunk; ++i) used += entries[i * kEntrySize + kTypeOffset] != 0;
  }
  *count = used;
  return true;
}

// EnumChildWindows also visits the children of children, so no recursion is needed here.
BOOL CALLBACK CountChildWindow(HWND, LPARAM param) {
  ++*reinterpret_cast<DWORD*>(param);
  return TRUE;
}

struct WindowCount {
  DWORD pid;
  DWORD count;
};

BOOL CALLBACK CountProcessWindows(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == state->pid) {
    ++state->count;
    EnumChildWindows(hwnd, &CountChildWindow, reinterpret_cast<LPARAM>(&state->count));
  }
  return TRUE;
}

}  // namespace

bool GuiObjectCountsOrTableCounts(DWORD pid, GuiCounts* counts) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  counts->gdi = GetGuiResources(process, GR_GDIOBJECTS);
  counts->user = GetGuiResources(process, GR_USEROBJECTS);
  // Two zeros are taken as no answer from the system. The fallback's user figure counts windows
  // only, not other USER objects, so compare only counts with the same fromSystem.
  counts->fromSystem = counts->gdi != 0 || counts->user != 0;
  bool ok = true;
  if (!counts->fromSystem) {
    ok = GdiHandleTableCount(process, &counts->gdi);
    WindowCount windows{pid, 0};
    EnumWindows(&CountProcessWindows, reinterpret_cast<LPARAM>(&windows));
    counts->user = windows.count;
  }
  CloseHandle(process);
  return ok;
}
