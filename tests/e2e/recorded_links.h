// Registers url_recorder (tests/support) as the shell's open command of one
// URL scheme for the life of the object, and puts the previous command back
// afterwards: a link the launcher hands the shell is appended, one a line,
// to the file given (URL_RECORDER_LOG).
#pragma once

#include <windows.h>

#include <string>

#include "process_driver.h"

class RecordedLinks {
 public:
  RecordedLinks(const std::string& logPath, const std::wstring& scheme)
      : m_keyPath(L"Software\\Classes\\" + scheme + L"\\shell\\open\\command") {
    SetEnvironmentVariableW(L"URL_RECORDER_LOG", Widen(logPath).c_str());
    m_ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                           nullptr, &m_key, nullptr) == ERROR_SUCCESS;
    if (!m_ok) return;
    wchar_t previous[1024];
    DWORD size = sizeof previous;
    DWORD type = 0;
    if (RegQueryValueExW(m_key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(previous), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      m_hadPrevious = true;
      m_previousType = type;
      m_previous.assign(previous, size / sizeof(wchar_t));
    }
    std::wstring exe = Widen(URL_RECORDER_EXE);
    for (auto& ch : exe) {
      if (ch == L'/') ch = L'\\';
    }
    const std::wstring command = L"\"" + exe + L"\" \"%1\"";
    m_ok = RegSetValueExW(m_key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~RecordedLinks() {
    if (!m_key) return;
    if (m_hadPrevious) {
      RegSetValueExW(m_key, nullptr, 0, m_previousType, reinterpret_cast<const BYTE*>(m_previous.data()),
                     static_cast<DWORD>(m_previous.size() * sizeof(wchar_t)));
    } else {
      RegDeleteValueW(m_key, nullptr);
    }
    RegCloseKey(m_key);
    SetEnvironmentVariableW(L"URL_RECORDER_LOG", nullptr);
  }
  RecordedLinks(const RecordedLinks&) = delete;
  RecordedLinks& operator=(const RecordedLinks&) = delete;
  bool ok() const { return m_ok; }

 private:
  std::wstring m_keyPath;
  HKEY m_key = nullptr;
  bool m_ok = false;
  bool m_hadPrevious = false;
  DWORD m_previousType = REG_SZ;
  std::wstring m_previous;
};
