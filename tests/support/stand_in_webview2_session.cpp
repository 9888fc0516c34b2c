/*
 * Saves three environment variables, points them at a scenario file, a log and a runtime folder,
 * and puts the old values back on destruction. The constructor saves the values before it changes
 * them, and writes the scenario before it publishes the path. Log searches reread the whole file
 * each time, so a caller can poll while another process is still writing. Paths are kept as UTF-8
 * and widened where a Windows call needs them. The Wine registry function shares no state with the
 * session.
 */
#include "stand_in_webview2_session.h"

#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The length is passed explicitly, so n counts no terminator and the string's size is exact. A
  // failed conversion gives n = 0 and an empty result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The build gives Unix paths behind "Z:"; the loader joins its own parts
// with backslashes, so the folder is given in Windows' spelling.
std::wstring WindowsPath(const char* path) {
  std::wstring out = Wide(path);
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as a failure too, not just an error from the call.
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

}  // namespace

StandInWebView2Session::StandInWebView2Session(const std::string& workDir, const std::string& scenario) {
  for (Saved& saved : m_saved) {
    // Asked without a buffer, the call returns the size with the terminator: 4 for "abc", 0 for a
    // variable that is not set. The second call returns 3, which trims the terminator off the
    // saved value.
    const DWORD n = GetEnvironmentVariableW(saved.name, nullptr, 0);
    saved.set = n > 0;
    if (saved.set) {
      saved.value.resize(n);
      saved.value.resize(GetEnvironmentVariableW(saved.name, saved.value.data(), n));
    }
  }
  const std::wstring dir = Wide(workDir);
  const std::wstring scenarioPath = dir + L"\\webview2-scenario.txt";
  const std::wstring logPath = dir + L"\\webview2.log";
  m_log = workDir + "\\webview2.log";
  // A log left by an earlier session would otherwise satisfy FindLine before anything new had been
  // written.
  DeleteFileW(logPath.c_str());
  m_ready = WriteWholeFile(scenarioPath, scenario);
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", RuntimeFolder().c_str());
  SetEnvironmentVariableW(L"STAND_IN_WEBVIEW2_SCENARIO", scenarioPath.c_str());
  SetEnvironmentVariableW(L"STAND_IN_WEBVIEW2_LOG", logPath.c_str());
}

StandInWebView2Session::~StandInWebView2Session() {
  // Passing nullptr deletes the variable, so one that was not set before is absent again, not
  // empty.
  for (const Saved& saved : m_saved)
    SetEnvironmentVariableW(saved.name, saved.set ? saved.value.c_str() : nullptr);
}

std::vector<std::string> StandInWebView2Session::LogLines() const {
  std::vector<std::string> lines;
  // Sharing write access lets the open succeed while another process still holds the log open for
  // writing. A log that does not exist yet gives an empty list.
  HANDLE file = CreateFileW(Wide(m_log).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  size_t start = 0;
  // The text "a\nb\nc" yields "a" and "b".
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;  // a last line without its line end is still being written
}

int StandInWebView2Session::FindLine(const std::string& line, int from) const {
  // "ab*" matches "abc", and a lone "*" matches any line. Indexes count from the start of the log,
  // so passing the last hit plus one as from continues the search.
  const bool prefix = !line.empty() && line.back() == '*';
  const std::string wanted = prefix ? line.substr(0, line.size() - 1) : line;
  const std::vector<std::string> lines = LogLines();
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i) {
    const std::string& candidate = lines[static_cast<size_t>(i)];
    if (prefix ? candidate.compare(0, wanted.size(), wanted) == 0 : candidate == wanted) return i;
  }
  return -1;
}

std::string StandInWebView2Session::ScenarioString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::wstring StandInWebView2Session::RuntimeFolder() { return WindowsPath(STAND_IN_WEBVIEW2_FOLDER); }
std::wstring StandInWebView2Session::LoaderPath() { return WindowsPath(WEBVIEW2_LOADER_DLL); }

bool SetWineReportsWindows10(bool win10) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool done = true;
  if (win10) {
    // REG_SZ data is measured in bytes with its terminator, which sizeof of the array gives.
    const wchar_t value[] = L"win10";
    done = RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value) ==
           ERROR_SUCCESS;
  } else {
    RegDeleteValueW(key, L"Version");
  }
  RegCloseKey(key);
  return done;
}
