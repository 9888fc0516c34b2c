// The game page's script bridge on the Win32 side: the window.external
// object (ClientCall, GameDialogCallback), the decoding of a JsCallClient
// call from its DISPPARAMS, the replies through ClientCallJs, and the
// identity report with its adapter query and external-address lookup.
//
// All of it runs on the dialog's thread, nested inside the page's call into
// window.external; the lookup blocks that thread until the page is read.
#include "game/game_dialog.h"

#include <iphlpapi.h>
#include <wininet.h>

#include <cstring>
#include <vector>

#include "config/launcher_config.h"
#include "game/script_commands.h"

namespace {

// Used when [global] ipLookupUrl is empty. The page answers with the
// caller's address in square brackets ("... [1.2.3.4] ..."), which is what
// ParseLookupPage reads.
constexpr char kDefaultIpLookupUrl[] = "http://2024.ip138.com/ic.asp";
// A lookup page is a line or two; a larger answer is not what we asked for.
constexpr size_t kMaxLookupPage = 64 * 1024;

bool ToOemText(const std::u16string& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(CP_OEMCP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return ::WideCharToMultiByte(CP_OEMCP, 0, wide, length, &out[0], n, nullptr, nullptr) == n;
}

ScriptArg ToScriptArg(const VARIANT& v) {
  ScriptArg arg;
  switch (V_VT(&v)) {
    case VT_INT:
      arg.kind = ScriptArgKind::Integer;
      arg.bits = static_cast<uint32_t>(V_INT(&v));
      break;
    case VT_UINT:
      arg.kind = ScriptArgKind::Unsigned;
      arg.bits = V_UINT(&v);
      break;
    case VT_BSTR:
      arg.kind = ScriptArgKind::String;
      if (V_BSTR(&v))
        arg.text.assign(reinterpret_cast<const char16_t*>(V_BSTR(&v)), ::SysStringLen(V_BSTR(&v)));
      break;
    default:
      break;
  }
  return arg;
}

}  // namespace

// ---- ClientCall ----------------------------------------------------------

HRESULT ClientCall::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ClientCall::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG ClientCall::Release() {
  // Never below 0 and never self-deleting: the game window owns the object.
  LONG now = m_refs;
  while (now > 0) {
    const LONG seen = ::InterlockedCompareExchange(&m_refs, now - 1, now);
    if (seen == now) return static_cast<ULONG>(now - 1);
    now = seen;
  }
  return 0;
}

HRESULT ClientCall::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT ClientCall::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ClientCall::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT ClientCall::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---- GameDialogCallback --------------------------------------------------

HRESULT GameDialogCallback::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0 || !names[0]) return E_NOTIMPL;
  if (std::wcscmp(names[0], L"JsCallClient") != 0) return E_NOTIMPL;
  ids[0] = kJsCallClientId;
  return S_OK;
}

HRESULT GameDialogCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) {
  if (id != kJsCallClientId) return S_OK;
  CGameDialog* dialog = m_target ? *m_target : m_owner;
  if (dialog && params) dialog->DispatchScriptCommand(params);
  return S_OK;
}

// ---- CGameDialog: commands from the page ---------------------------------

void CGameDialog::DispatchScriptCommand(const DISPPARAMS* params) {
  if (!params || params->cArgs == 0 || !params->rgvarg) return;
  std::vector<ScriptArg> args;
  args.reserve(params->cArgs);
  for (UINT i = params->cArgs; i-- > 0;) args.push_back(ToScriptArg(params->rgvarg[i]));
  const ScriptCommand command = DecodeScriptCommand(args, &ToOemText);

  switch (command.action) {
    case ScriptAction::None:
      break;
    case ScriptAction::EndDialog:
      EndDialog(IDOK);
      break;
    case ScriptAction::Restart:
      StartNewInstance();
      EndDialog(IDOK);
      break;
    case ScriptAction::SetButtonLink:
      if (CSkinButton* button = FindButtonByType(kButtonScriptLink)) button->SetLinkUrl(command.payload.c_str());
      break;
    case ScriptAction::SetTitle:
      m_titleText = ScriptTitleText(m_config.GetSettings().title, command.payload);
      LayoutChildren();
      // The page sees the new title drawn by the time its call returns.
      ::UpdateWindow(m_hWnd);
      if (m_browser.m_hWnd)
        ::RedrawWindow(m_browser.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      break;
    case ScriptAction::ReportIdentity:
      ReportIdentity();
      break;
  }
}

// ---- CGameDialog: replies to the page ------------------------------------

namespace {

void CallClientCallJs(CPageScript& script, const std::string& text) {
  // CallScriptFunction splits its argument text in place.
  std::vector<char> args(text.begin(), text.end());
  args.push_back('\0');
  script.CallScriptFunction("ClientCallJs", nullptr, args.data());
}

}  // namespace

void CGameDialog::SendToPage(int32_t code) { CallClientCallJs(m_pageScript, ReplyText(code)); }

void CGameDialog::SendToPage(int32_t code, const std::string& payload) {
  CallClientCallJs(m_pageScript, ReplyText(code, payload));
}

void CGameDialog::ReportIdentity() {
  const uint8_t* address = nullptr;
  ULONG size = 0;
  std::vector<uint8_t> buffer;
  if (::GetAdaptersInfo(nullptr, &size) == ERROR_BUFFER_OVERFLOW && size > 0) {
    buffer.assign(size, 0);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (::GetAdaptersInfo(adapters, &size) == NO_ERROR) address = adapters->Address;
  }
  const std::string mac = FormatHardwareAddress(address);
  std::string ip;
  const int lookup = LookUpExternalIp(ip);
  SendToPage(kIdentityReplyCode, IdentityPayload(mac, lookup, ip, m_config.GetSettings().from));
}

int CGameDialog::LookUpExternalIp(std::string& address) {
  address.clear();
  const std::string& configured = m_config.GetSettings().ipLookupUrl;
  const char* url = configured.empty() ? kDefaultIpLookupUrl : configured.c_str();
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string agent = CloseCaption("", path);

  unique_hinternet session(::InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return kLookupUnreachable;
  // Always from the network: a cached answer may name an address we had.
  unique_hinternet page(::InternetOpenUrlA(session.get(), url, nullptr, 0,
                                           INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_RELOAD |
                                               INTERNET_FLAG_NO_CACHE_WRITE,
                                           0));
  if (!page) return kLookupUnreachable;
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (text.size() < kMaxLookupPage && ::InternetReadFile(page.get(), chunk, sizeof chunk, &got) && got > 0)
    text.append(chunk, got);
  page.reset();  // the request before its session
  return ParseLookupPage(text, address);
}
