/*
 * Implements the getters and setters that a host calls on the event arguments while it handles an
 * event. Getters here refuse a null pointer with E_POINTER and otherwise hand out a stored field.
 * Setters log the call first and then store the answer, so the log shows the host's calls in
 * order, repeated ones included. Nothing here acts on an answer; the accessors in the header, such
 * as Cancelled and Handled, let the raising side read it.
 */
#include "args.h"

namespace stand_in_webview2 {

namespace {

// Shared by the BOOL getters for the null check and the conversion from bool.
HRESULT Give(bool value, BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

std::wstring Flag(BOOL value) { return value ? L"1" : L"0"; }

}  // namespace

// Gives the inline getters in the header access to Give, which is local to this file.
HRESULT NavigationStartingArgs::Answer(bool value, BOOL* out) { return Give(value, out); }

HRESULT NavigationStartingArgs::put_Cancel(BOOL value) {
  Log(LogPrefix() + L"put_Cancel " + Flag(value));
  // Any nonzero BOOL counts as true, and the last call wins, so a later handler can take back an
  // earlier cancel.
  m_cancel = value != FALSE;
  return S_OK;
}

HRESULT NavigationStartingArgs::get_NavigationId(UINT64* id) {
  if (!id) return E_POINTER;
  *id = m_id;
  return S_OK;
}

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* value) { return Give(m_success, value); }

HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) {
  if (!value) return E_POINTER;
  *value = m_status;
  return S_OK;
}

HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* id) {
  if (!id) return E_POINTER;
  *id = m_id;
  return S_OK;
}

HRESULT WebMessageArgs::TryGetWebMessageAsString(LPWSTR* value) {
  if (!value) return E_POINTER;
  // The output is set to null before failing, so a caller that ignores the result does not read an
  // uninitialised pointer.
  if (!m_isString) {
    *value = nullptr;
    return E_INVALIDARG;
  }
  return CopyOut(m_text, value);
}

HRESULT NewWindowArgs::put_NewWindow(ICoreWebView2* window) {
  Log(LogPrefix() + (window ? L"put_NewWindow window" : L"put_NewWindow null"));
  // Holds its own reference to the window, so the host may release its pointer after the call;
  // null drops a window set earlier.
  m_newWindow = Ref<ICoreWebView2>(window);
  return S_OK;
}

HRESULT NewWindowArgs::get_NewWindow(ICoreWebView2** window) {
  if (!window) return E_POINTER;
  *window = m_newWindow.get();
  // The caller receives a reference of its own and must release it. With no window set, the result
  // is null and still S_OK.
  if (*window) (*window)->AddRef();
  return S_OK;
}

HRESULT NewWindowArgs::put_Handled(BOOL handled) {
  Log(LogPrefix() + L"put_Handled " + Flag(handled));
  m_handled = handled != FALSE;
  return S_OK;
}

HRESULT NewWindowArgs::get_Handled(BOOL* handled) { return Give(m_handled, handled); }
// Fixed at true; the constructor takes no flag that could change it.
HRESULT NewWindowArgs::get_IsUserInitiated(BOOL* value) { return Give(true, value); }

HRESULT DownloadArgs::get_Cancel(BOOL* value) { return Give(m_cancel, value); }

HRESULT DownloadArgs::put_Cancel(BOOL value) {
  Log(LogPrefix() + L"put_Cancel " + Flag(value));
  m_cancel = value != FALSE;
  return S_OK;
}

HRESULT DownloadArgs::put_ResultFilePath(LPCWSTR path) {
  Log(LogPrefix() + L"put_ResultFilePath " + Quote(path));
  // A null path is stored as an empty one, the same as when no path was ever set.
  m_path = path ? path : L"";
  return S_OK;
}

HRESULT DownloadArgs::get_Handled(BOOL* value) { return Give(m_handled, value); }

HRESULT DownloadArgs::put_Handled(BOOL value) {
  Log(LogPrefix() + L"put_Handled " + Flag(value));
  m_handled = value != FALSE;
  return S_OK;
}

HRESULT FrameCreatedArgs::get_Frame(ICoreWebView2Frame** frame) {
  if (!frame) return E_POINTER;
  *frame = m_frame.get();
  // As with get_NewWindow, the reference added here belongs to the caller.
  if (*frame) (*frame)->AddRef();
  return S_OK;
}

HRESULT AcceleratorKeyArgs::get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) {
  if (!kind) return E_POINTER;
  *kind = m_kind;
  return S_OK;
}

HRESULT AcceleratorKeyArgs::get_VirtualKey(UINT* key) {
  if (!key) return E_POINTER;
  *key = m_key;
  return S_OK;
}

HRESULT AcceleratorKeyArgs::get_KeyEventLParam(INT* lParam) {
  if (!lParam) return E_POINTER;
  *lParam = static_cast<INT>(m_lParam);
  return S_OK;
}

// The fields of the key message's lParam, as the runtime splits them.
HRESULT AcceleratorKeyArgs::get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) {
  if (!status) return E_POINTER;
  // Unsigned, so that shifting bit 31 down gives 1 and not a sign-extended value. For 0xC01E0001
  // the fields are repeat count 1, scan code 0x1E, not extended, no menu key, was down, and
  // released.
  const auto bits = static_cast<UINT32>(m_lParam);
  status->RepeatCount = bits & 0xffff;
  status->ScanCode = (bits >> 16) & 0xff;
  status->IsExtendedKey = (bits >> 24) & 1;
  status->IsMenuKeyDown = (bits >> 29) & 1;
  status->WasKeyDown = (bits >> 30) & 1;
  status->IsKeyReleased = (bits >> 31) & 1;
  return S_OK;
}

HRESULT AcceleratorKeyArgs::get_Handled(BOOL* handled) { return Give(m_handled, handled); }

HRESULT AcceleratorKeyArgs::put_Handled(BOOL handled) {
  Log(LogPrefix() + L"put_Handled " + Flag(handled));
  m_handled = handled != FALSE;
  return S_OK;
}

}  // namespace stand_in_webview2
