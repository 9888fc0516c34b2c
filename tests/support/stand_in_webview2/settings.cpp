/*
 * Does the work behind the flag accessors that the header's macro generates, and keeps the user
 * agent.
 */
#include "settings.h"

namespace stand_in_webview2 {

HRESULT Settings::Get(bool field, BOOL* out) {
  if (!out) return E_POINTER;
  *out = field ? TRUE : FALSE;
  return S_OK;
}

HRESULT Settings::Put(const wchar_t* method, bool* field, BOOL value) {
  Log(std::wstring(L"Settings.") + method + (value ? L" 1" : L" 0"));
  *field = value != FALSE;
  return S_OK;
}

HRESULT Settings::get_UserAgent(LPWSTR* value) { return CopyOut(m_userAgent, value); }

HRESULT Settings::put_UserAgent(LPCWSTR value) {
  Log(L"Settings.put_UserAgent " + Quote(value));
  // A null is logged but refused, so the former user agent stays.
  if (!value) return E_INVALIDARG;
  m_userAgent = value;
  return S_OK;
}

}  // namespace stand_in_webview2
