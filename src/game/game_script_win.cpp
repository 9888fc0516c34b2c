// The game page's script bridge: the documents' window.external objects and
// their hub (script_bridge_win.h), the decoding of a JsCallClient call from its
// DISPPARAMS, the replies through ClientCallJs, and the identity report.
//
// Calls arrive on the dialog's thread, nested inside the page's call into
// window.external. The identity report's address lookup runs on a worker
// (address_lookup_win.h); the reply follows when it ends.
#include "game/game_dialog_win.h"

#include <iphlpapi.h>

#include <cstring>
#include <new>
#include <vector>

#include "config/launcher_config.h"
#include "game/script_commands.h"
#include "platform/executable.h"

namespace {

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
  const LONG now = ::InterlockedDecrement(&m_refs);
  if (now == 0) delete this;
  return static_cast<ULONG>(now);
}

HRESULT ClientCall::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT ClientCall::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ClientCall::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT ClientCall::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---- GameDialogCallback --------------------------------------------------

GameDialogCallback::GameDialogCallback(ScriptBridge* bridge, bool allowed) noexcept
    : m_bridge(bridge), m_allowed(allowed) {
  if (m_bridge) m_bridge->AddRef();
}

GameDialogCallback::~GameDialogCallback() {
  if (m_bridge) m_bridge->Release();
}

HRESULT GameDialogCallback::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0 || !names[0]) return E_NOTIMPL;
  if (std::wcscmp(names[0], L"JsCallClient") != 0) return E_NOTIMPL;
  ids[0] = kJsCallClientId;
  return S_OK;
}

HRESULT GameDialogCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) {
  if (id != kJsCallClientId || !m_allowed || !m_bridge || !params) return S_OK;
  // Decoding and running a command allocate; nothing may unwind into the
  // page's script engine, so out of memory makes the call do nothing.
  try {
    if (CGameDialog* dialog = m_bridge->Target()) dialog->DispatchScriptCommand(params);
  } catch (...) {
  }
  return S_OK;
}

// ---- ScriptBridge --------------------------------------------------------

ScriptBridge* ScriptBridge::Create(CGameDialog* dialog) { return new (std::nothrow) ScriptBridge(dialog); }

void ScriptBridge::Release() {
  if (--m_refs == 0) delete this;
}

CGameDialog* ScriptBridge::Target() const {
  if (!m_dialog) return nullptr;
  return m_target ? *m_target : m_dialog;
}

bool ScriptBridge::Allows(const std::wstring& documentUrl) const {
  return m_policy.Allows(AsciiUrl(std::u16string_view(reinterpret_cast<const char16_t*>(documentUrl.data()),
                                                      documentUrl.size())));
}

IDispatch* ScriptBridge::ExternalForDocument(const std::wstring& documentUrl) {
  return new (std::nothrow) GameDialogCallback(this, Allows(documentUrl));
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
      RequestRestart();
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

void CGameDialog::SendToPage(int32_t code) { SendReplyText(ReplyText(code)); }

void CGameDialog::SendToPage(int32_t code, const std::string& payload) {
  SendReplyText(ReplyText(code, payload));
}

void CGameDialog::SendReplyText(const std::string& text) {
  // The reply goes to the document shown now, and only when it is one of
  // the pages the bridge answers: by the time a reply is ready the player
  // may have followed a link elsewhere.
  ComPtr<IDispatch> document = m_browser.GetDocument();
  if (!document || !m_pBridge || !m_pBridge->Allows(DocumentUrlOf(document.get()))) return;
  if (!m_pageScript.AttachDocument(document.get())) return;
  // CallScriptFunction splits its argument text in place.
  std::vector<char> args(text.begin(), text.end());
  args.push_back('\0');
  m_pageScript.CallScriptFunction("ClientCallJs", nullptr, args.data());
}

void CGameDialog::ReportIdentity() {
  if (m_waitingIdentityReplies < kMaxWaitingIdentityReplies) ++m_waitingIdentityReplies;
  switch (m_addressLookup.GetState()) {
    case AddressLookup::State::Done:
      SendIdentityReplies();
      break;
    case AddressLookup::State::Running:
      break;  // the reply follows when the lookup ends
    case AddressLookup::State::Idle: {
      const std::string& configured = m_config.GetSettings().ipLookupUrl;
      m_addressLookup.Start(configured.empty() ? kDefaultIpLookupUrl : configured,
                            ExecutableStem(ExecutableFileName()), m_hWnd, kAddressLookupDoneMessage);
      if (m_addressLookup.GetState() == AddressLookup::State::Done) SendIdentityReplies();
      break;
    }
  }
}

void CGameDialog::OnAddressLookupDone() {
  if (m_addressLookup.Finish()) SendIdentityReplies();
}

void CGameDialog::SendIdentityReplies() {
  const uint8_t* address = nullptr;
  ULONG size = 0;
  std::vector<uint8_t> buffer;
  if (::GetAdaptersInfo(nullptr, &size) == ERROR_BUFFER_OVERFLOW && size > 0) {
    buffer.assign(size, 0);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (::GetAdaptersInfo(adapters, &size) == NO_ERROR) address = adapters->Address;
  }
  const std::string payload = IdentityPayload(FormatHardwareAddress(address), m_addressLookup.Result(),
                                              m_addressLookup.Address(), m_config.GetSettings().from);
  // A reply can run page script that asks again: count down first.
  while (m_waitingIdentityReplies > 0) {
    --m_waitingIdentityReplies;
    SendToPage(kIdentityReplyCode, payload);
  }
}
