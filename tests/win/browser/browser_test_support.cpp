#include "browser_test_support.h"

#include <exdisp.h>
#include <exdispid.h>

#include "browser_test_resources.h"
#include "platform/activex_site_win.h"
#include "platform/text_win.h"
#include "win_test_support.h"

namespace {

const wchar_t kStandInDll[] = L"stand_in_browser.dll";
const wchar_t kClassKey[] = L"CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";

// GetTempFileNameW also creates the file when its number is 0, so both files exist, empty, from
// the start. An empty path means failure.
std::wstring TempFile(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH];
  wchar_t path[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, dir) || !GetTempFileNameW(dir, prefix, 0, path)) return L"";
  return path;
}

// A REG_SZ size is given in bytes and includes the closing null: "Apartment" takes (9 + 1) * 2 =
// 20.
bool SetStringValue(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM param) {
  ++*reinterpret_cast<size_t*>(param);
  EnumChildWindows(hwnd, &CountWindow, param);
  return TRUE;
}

}  // namespace

// The DLL is expected beside the test executable. error must point to a string, which is set on
// each path that returns false.
bool RegisterStandInBrowser(std::wstring* error) {
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // A return of MAX_PATH means that the path was cut off, and a cut path would lead to the wrong
  // folder.
  if (n == 0 || n >= MAX_PATH) {
    *error = L"cannot read the executable's path";
    return false;
  }
  std::wstring dll(exe);
  // Keeps the last backslash, so the DLL's name can be appended directly.
  dll.erase(dll.find_last_of(L'\\') + 1);
  dll += kStandInDll;
  if (GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = L"missing " + dll;
    return false;
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    *error = L"cannot write HKCR\\" + std::wstring(kClassKey);
    return false;
  }
  // The value without a name holds the DLL's path, which is where COM looks for an in-process
  // server.
  const bool ok = SetStringValue(key, nullptr, dll) && SetStringValue(key, L"ThreadingModel", L"Apartment");
  RegCloseKey(key);
  if (!ok) *error = L"cannot set the registration's values";
  return ok;
}

// Looks the module up without loading it or holding it, so asking does not change the answer. S_OK
// from DllCanUnloadNow means that no object is left alive; a DLL that is not loaded gives E_FAIL.
HRESULT StandInCanUnload() {
  HMODULE module = GetModuleHandleW(kStandInDll);
  if (!module) return E_FAIL;
  auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

// The variables belong to the whole process, so two of these objects must not overlap: the later
// one would redirect both paths, and the first to go would unset them.
StandInFiles::StandInFiles() : m_scenario(TempFile(L"scn")), m_log(TempFile(L"log")) {
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", m_scenario.c_str());
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", m_log.c_str());
}

StandInFiles::~StandInFiles() {
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", nullptr);
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", nullptr);
  DeleteFileW(m_scenario.c_str());
  DeleteFileW(m_log.c_str());
}

// Replaces the earlier scenario whole. If the file cannot be opened, the old text stays in force
// and the caller is not told.
void StandInFiles::SetScenario(const std::string& text) {
  HANDLE file = CreateFileW(m_scenario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Reads the log afresh on each call. Sharing for writing lets this succeed while a writer has the
// file open.
std::vector<std::string> StandInFiles::Lines() const {
  std::vector<std::string> lines;
  HANDLE file = CreateFileW(m_log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  size_t start = 0;
  // Returns finished lines alone: "ab\ncd" yields "ab", and "cd" appears once its line break is
  // written.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool StandInFiles::Has(const std::string& line) const {
  for (const std::string& l : Lines()) {
    if (l == line) return true;
  }
  return false;
}

// Messages are pumped between the checks, so work that depends on this thread's queue can go on
// during the wait.
bool StandInFiles::WaitFor(const std::string& line, DWORD timeoutMs) const {
  return PumpUntil([&] { return Has(line); }, timeoutMs);
}

HostDialog::HostDialog() : Dialog(IDD_BROWSER_HOST) {
  m_eventSinkMap.Add(kMappedId, DISPID_BEFORENAVIGATE2, this, &HostDialog::OnBeforeNavigate2);
  m_eventSinkMap.Add(kMappedId, DISPID_DOCUMENTCOMPLETE, this, &HostDialog::OnDocumentComplete);
}

// The order matters: dropped function keys must not reach the control, and the control gets its
// accelerators before the dialog's own key handling.
BOOL HostDialog::PreTranslateMessage(MSG* msg) {
  if (dropFunctionKeys && msg->message == WM_KEYDOWN && msg->wParam >= VK_F1 && msg->wParam <= VK_F12) {
    return TRUE;
  }
  if (TranslateControlAccelerator(msg)) return TRUE;
  return Dialog::PreTranslateMessage(msg);
}

// Recorded before the cancel check, so a cancelled navigation is listed as well. An empty
// cancelUrl cancels nothing.
void HostDialog::OnBeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                   VARIANT_BOOL* cancel) {
  events.push_back(HostEvent{"BeforeNavigate2", VariantText(url), pDisp});
  if (!cancelUrl.empty() && VariantText(url) == cancelUrl) *cancel = VARIANT_TRUE;
}

void HostDialog::OnDocumentComplete(IDispatch* pDisp, VARIANT* url) {
  events.push_back(HostEvent{"DocumentComplete", VariantText(url), pDisp});
}

STDMETHODIMP RecordingExternal::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Both paths add a reference for the caller. Without a shared object each call makes a new one,
// even for a URL seen before, and made keeps it for the test to look at.
IDispatch* RecordingProvider::ExternalForDocument(const std::wstring& documentUrl) {
  if (m_shared) {
    m_shared->AddRef();
    return m_shared;
  }
  made.push_back(Made{WideToUtf8(documentUrl), std::make_unique<RecordingExternal>()});
  RecordingExternal* external = made.back().external.get();
  external->AddRef();
  return external;
}

// Searches from the newest back, so after a reload of the same URL the test gets the latest
// object. nullptr if none was made for it.
RecordingExternal* RecordingProvider::For(const std::string& url) const {
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (it->url == url) return it->external.get();
  }
  return nullptr;
}

STDMETHODIMP RecordingExternal::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count < 1 || !names || !ids || !names[0] || wcscmp(names[0], L"JsCallClient") != 0) {
    return E_NOTIMPL;
  }
  ids[0] = 100;
  return S_OK;
}

STDMETHODIMP RecordingExternal::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                       EXCEPINFO*, UINT*) {
  std::string call = id == 100 ? "JsCallClient(" : "?(";
  const UINT count = params ? params->cArgs : 0;
  for (UINT i = 0; i < count; ++i) {
    // Arguments arrive last to first: for JsCallClient("a", 5), rgvarg[0] is 5 and rgvarg[1] is
    // "a". Counting back from the end restores the order.
    const VARIANT& arg = params->rgvarg[count - 1 - i];  // script order
    if (i) call += ", ";
    if (V_VT(&arg) == VT_I4)
      call += std::to_string(V_I4(&arg));
    else
      call += "\"" + VariantText(&arg) + "\"";
  }
  calls.push_back(call + ")");
  return S_OK;
}

// Looks through one level of reference to another VARIANT. Anything but a string gives its type
// number, such as <vt=3> for VT_I4, and a null pointer gives <vt=-1>.
std::string VariantText(const VARIANT* value) {
  if (value && V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
  if (!value || V_VT(value) != VT_BSTR) {
    return "<vt=" + std::to_string(value ? V_VT(value) : -1) + ">";
  }
  const BSTR s = V_BSTR(value);
  // A null BSTR stands for an empty string. The length comes from the BSTR itself, so embedded
  // nulls are kept.
  return WideToUtf8(std::wstring_view(s ? s : L"", s ? SysStringLen(s) : 0));
}

// The numbers are meant for comparison with an earlier measurement, not as exact totals: handle
// values from 0x4000 on are not probed, for instance.
ResourceUse MeasureResources() {
  ResourceUse use = {0, 0, 0};
  // Handle values are multiples of 4, allocated from the lowest free slot.
  for (UINT_PTR value = 4; value < 0x4000; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++use.kernelHandles;
  }
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&use.windows));
  // EnumThreadWindows does not report message-only windows, so they are walked separately. The
  // walk meets other threads' windows too, hence the check of the owner.
  for (HWND hwnd = nullptr; (hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) != nullptr;) {
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
      CountWindow(hwnd, reinterpret_cast<LPARAM>(&use.windows));
    }
  }
  HANDLE heaps[64];
  const DWORD heapCount = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < heapCount && i < 64; ++i) {
    PROCESS_HEAP_ENTRY entry = {};
    // The lock keeps other threads from changing the heap during the walk; a heap that cannot be
    // locked is left out of the sum.
    if (!HeapLock(heaps[i])) continue;
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) use.heapBytes += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return use;
}
