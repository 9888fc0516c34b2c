// What the stand-in's pages do beyond navigating: the player's clicks (links
// followed inside the click's handling), window.open (NewWindow3, or
// NewWindow2 on an older control) and alert/confirm (the host's
// IDocHostShowUI first, as the real control asks it).
#include <exdispid.h>
#include <mshtmhst.h>

#include "control.h"

namespace stand_in {

namespace {

constexpr ULONG kUserInitiated = 0x2;  // NWMF_USERINITED
constexpr ULONG kFirst = 0x4;          // NWMF_FIRST

BSTR Bstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

void Control::Click() {
  if (m_closed) return;
  Ref<Control> self(this);  // a handler may release the host's last reference
  Log(L"click top " + Url());
  RunClickActions(this);
}

void Control::RunClickActions(BrowserBase* target) {
  const std::wstring url = target->Url();
  if (const Page* page = GetScenario()->Find(url)) {
    for (const PageAction& action : page->clickActions) {
      if (m_closed || !target->OwnerControl() || target->Url() != url) return;
      if (action.kind == PageAction::Kind::Navigate)
        FollowLink(target, action.target);
      else if (action.kind == PageAction::Kind::Alert || action.kind == PageAction::Kind::Confirm)
        ShowDialog(target, action);
      else
        OpenWindow(target, action.target, action.kind == PageAction::Kind::OldNewWindow, true);
    }
  }
  // The frames' own click lines: a click reaches every document of the page.
  const std::vector<Ref<FrameBrowser>> frames = target->Frames();
  for (const Ref<FrameBrowser>& frame : frames) {
    if (m_closed || !target->OwnerControl() || target->Url() != url) return;
    RunClickActions(frame.get());
  }
}

// A link the player clicked: BeforeNavigate2 fires now, inside the click's
// handling, and an accepted navigation joins the queue without asking again.
void Control::FollowLink(BrowserBase* target, const std::wstring& url) {
  Log(L"navigate " + target->Name() + L" " + url + L" clicked");
  if (!FireBeforeNavigate2(target, url)) {
    if (!m_closed) Log(L"cancelled " + target->Name() + L" " + url);
    return;
  }
  if (m_closed || !target->OwnerControl()) return;
  m_queue.push_back(Request{Ref<BrowserBase>(target), url, m_nextSerial++, true});
  PostStep();
}

void Control::OpenWindow(BrowserBase* target, const std::wstring& url, bool legacy, bool clicked) {
  const bool opens = FireNewWindow(target, url, legacy, clicked);
  if (m_closed) return;
  Log(L"new-window " + target->Name() + L" " + url + (clicked ? L" clicked" : L"") +
      (opens ? L" opened" : L" cancelled"));
}

// NewWindow2 (ppDisp, Cancel) or NewWindow3 (ppDisp, Cancel, dwFlags,
// bstrUrlContext, bstrUrl); true when no sink cancelled it (the engine
// would open a window of its own). A browser a sink hands back is released.
bool Control::FireNewWindow(BrowserBase* target, const std::wstring& url, bool legacy, bool clicked) {
  IDispatch* created = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANTARG args[5];
  for (VARIANTARG& arg : args) VariantInit(&arg);
  const UINT count = legacy ? 2 : 5;
  V_VT(&args[count - 1]) = VT_BYREF | VT_DISPATCH;
  V_DISPATCHREF(&args[count - 1]) = &created;
  V_VT(&args[count - 2]) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&args[count - 2]) = &cancel;
  if (!legacy) {
    V_VT(&args[2]) = VT_I4;
    V_I4(&args[2]) = static_cast<LONG>(clicked ? kUserInitiated | kFirst : 0);
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = Bstr(target->Url());
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = Bstr(url);
  }
  DISPPARAMS params = {args, nullptr, count, 0};
  const DISPID id = legacy ? DISPID_NEWWINDOW2 : DISPID_NEWWINDOW3;
  for (const Ref<IDispatch>& sink : m_events->Sinks()) {
    if (m_closed) break;
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  if (!legacy) {
    VariantClear(&args[1]);
    VariantClear(&args[0]);
  }
  if (created) created->Release();
  return cancel == VARIANT_FALSE && !m_closed;
}

// The engine's caption names the page, as a browser's own dialog would.
void Control::ShowDialog(BrowserBase* target, const PageAction& action) {
  Ref<Document> document(target->CurrentDocument());
  const bool confirm = action.kind == PageAction::Kind::Confirm;
  const std::wstring where = target->Name() + L" " + document->Url() + (confirm ? L" confirm" : L" alert");
  Ref<IDocHostUIHandler> handler(document->UiHandler());
  Ref<IDocHostShowUI> showUi;
  if (handler) handler->QueryInterface(__uuidof(IDocHostShowUI), reinterpret_cast<void**>(showUi.out()));
  HRESULT hr = E_NOINTERFACE;
  LRESULT answer = 0;
  if (showUi) {
    std::wstring text = action.target;
    std::wstring caption = L"JavaScript - " + document->Url();
    const DWORD type = confirm ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONWARNING;
    Log(L"dialog " + where);
    hr = showUi->ShowMessage(m_view, &text[0], &caption[0], type, nullptr, 0, &answer);
  }
  if (m_closed) return;
  if (hr == S_OK)
    Log(L"dialog-done " + where + L" host result=" + std::to_wstring(answer));
  else
    Log(L"dialog-own " + where);
}

}  // namespace stand_in
