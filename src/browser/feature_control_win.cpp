#include "browser/feature_control_win.h"

#include <windows.h>

#include <string>

#include "browser/feature_control.h"
#include "platform/executable_win.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"

namespace {

// The executable's own file name, as the control looks it up (wide, so that
// a name the code page cannot spell is matched too).
std::wstring OwnFileName() {
  const std::wstring path = ExecutablePathWide();
  const wchar_t* name = path.c_str();
  for (const wchar_t* p = name; *p; ++p) {
    if (*p == L'\\' || *p == L'/') name = p + 1;
  }
  return name;
}

bool HoldsValue(const std::wstring& subkey, const std::wstring& name, DWORD value) {
  unique_hkey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_QUERY_VALUE, key.addressof()) !=
      ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD current = 0;
  DWORD size = sizeof current;
  return ::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&current),
                            &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof current && current == value;
}

// Read first and write only what differs: a key the user may read but not
// write (a policy, a locked-down account) then costs nothing when it
// already says what we want.
void SetIfDifferent(const char* feature, const std::wstring& name, DWORD value) {
  const std::wstring subkey = Utf8ToWide(std::string(kFeatureControlKey) + feature);
  if (HoldsValue(subkey, name, value)) return;
  unique_hkey key;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, key.addressof(), nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
}

}  // namespace

void ApplyBrowserFeatureControls(int32_t browserMode, int32_t gpuRendering) {
  const std::wstring name = OwnFileName();
  if (name.empty()) return;
  for (const FeatureValue& v : PlanFeatureControls(browserMode, gpuRendering))
    SetIfDifferent(v.feature, name, v.value);
}
