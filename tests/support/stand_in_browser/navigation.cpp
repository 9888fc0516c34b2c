// The stand-in's navigation: the request queue worked off through the
// message window, page loads with their frames and scenario actions, the
// DWebBrowserEvents2 events and their connection point.
#include <exdispid.h>

#include "control.h"

namespace stand_in {

namespace {

// Adds no reference: the result is good only as long as the caller keeps the browser alive.
IDispatch* AsDispatch(BrowserBase* browser) { return static_cast<IWebBrowser2*>(browser); }

// The argument only borrows target, so target must outlive the Invoke call and is the one to be
// cleared afterwards. Whatever arg held before is overwritten without being freed.
void SetByRefVariant(VARIANTARG* arg, VARIANT* target) {
  VariantInit(arg);
  V_VT(arg) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(arg) = target;
}

// Leaves v owning a new BSTR that the caller must release with VariantClear. An empty text gives a
// zero-length BSTR, not a null one.
void SetString(VARIANT* v, const std::wstring& text) {
  VariantInit(v);
  V_VT(v) = VT_BSTR;
  V_BSTR(v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

// Nothing fires here: the request waits in the queue, holding a reference on target, until the
// message loop delivers a step. It is queued unapproved, so BeforeNavigate2 will be asked first.
void Control::RequestNavigation(BrowserBase* target, const std::wstring& url) {
  if (m_closed) return;
  Log(L"navigate " + target->Name() + L" " + url);
  m_queue.push_back(Request{Ref<BrowserBase>(target), url, m_nextSerial++});
  PostStep();
}

// Walks from the back so that an erase does not shift the entries still to be visited. With the
// queue A, B, A and target A, index 2 goes, index 1 is skipped, index 0 goes, and B is left.
void Control::CancelNavigations(BrowserBase* target) {
  for (size_t i = m_queue.size(); i-- > 0;) {
    if (m_queue[i].target.get() != target) continue;
    // The flag describes the front request only. Left set, it would make the next request skip
    // BeforeNavigate2 and its commit and go straight to loading.
    if (i == 0) m_frontCommitted = false;
    Log(L"stopped " + target->Name() + L" " + m_queue[i].url);
    m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Keeps at most one step pending. RunStep also sets m_stepPosted while a timer is armed, so a new
// request does not cut a slow or held page's wait short. When posting fails the flag stays false
// and the next call tries again.
void Control::PostStep() {
  if (m_stepPosted || !m_messageWindow || m_queue.empty()) return;
  m_stepPosted = PostMessageW(m_messageWindow, kStepMessage, 0, 0) != FALSE;
}

// Does one step for the front request: the first run commits it and leaves it in the queue, a
// later run takes it out and loads the page. m_frontCommitted tells the two apart.
void Control::RunStep() {
  // Cleared before any event fires, so that a request made inside a handler can post the next
  // step.
  m_stepPosted = false;
  if (m_closed || m_queue.empty()) return;
  Ref<Control> self(this);  // a handler may release the host's last reference
  // A copy, because handlers can change the queue; its Ref also keeps the target alive once the
  // entry is popped.
  const Request request = m_queue.front();
  // A handler may cancel this request while its events fire. If serial 1 is cancelled and serial 2
  // moves to the front, the comparison fails, and 2 is neither marked committed nor popped in
  // place of 1.
  const auto stillFront = [&] { return !m_queue.empty() && m_queue.front().serial == request.serial; };
  if (!m_frontCommitted) {
    const bool go = BeginNavigation(request.target.get(), request.url, request.approved);
    if (stillFront()) {
      if (go) {
        m_frontCommitted = true;
        const Page* page = GetScenario()->Find(request.url);
        m_loadAt = GetTickCount() + (page ? page->loadDelayMs : 0);
        m_loadGate = page ? page->loadGate : std::wstring();
        m_heldLogged = false;
      } else {
        m_queue.pop_front();
      }
    }
  } else {
    const DWORD now = GetTickCount();
    // The signed difference keeps this right when the tick count wraps. Committed at 0xFFFFFFF0
    // with a delay of 100, m_loadAt is 0x54; the subtraction still gives 100, and it reaches 0
    // when the clock reads 0x54.
    if (static_cast<LONG>(m_loadAt - now) > 0) {
      // A slow page: the step comes back with the timer (kLoadTimer).
      Log(L"slow " + request.target->Name() + L" " + request.url + L" " + std::to_wstring(m_loadAt - now));
      // An armed timer counts as a posted step. If it cannot be set, the flag is false and a later
      // PostStep can start the queue again.
      m_stepPosted = SetTimer(m_messageWindow, kLoadTimer, m_loadAt - now, nullptr) != 0;
      return;
    }
    // Looked at only once the delay is over, then again every kGatePollMs. An empty gate means the
    // page is not held.
    if (!m_loadGate.empty() && GetFileAttributesW(m_loadGate.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // Held until the test lets it go; the line tells the test that the
      // page is committed and waiting.
      if (!m_heldLogged) Log(L"held " + request.target->Name() + L" " + request.url);
      m_heldLogged = true;
      m_stepPosted = SetTimer(m_messageWindow, kLoadTimer, kGatePollMs, nullptr) != 0;
      return;
    }
    // Popped and reset before loading, so navigations started by the page's handlers or actions
    // begin with their own first step. It also means IsBusy no longer counts this request while
    // its page loads.
    m_queue.pop_front();
    m_frontCommitted = false;
    LoadPage(request.target.get());
  }
  // Brings on the second step of the request just committed, or the first step of the next one.
  if (!m_closed) PostStep();
}

// True means the target is committed and its page should now be loaded; false covers a cancelled
// event, a closed control and a target without an owner. RunStep uses it for queued requests and
// LoadPage for frames.
bool Control::BeginNavigation(BrowserBase* target, const std::wstring& url, bool approved) {
  if (m_closed || !target->OwnerControl()) return false;
  if (!approved && !FireBeforeNavigate2(target, url)) {
    if (!m_closed) Log(L"cancelled " + target->Name() + L" " + url);
    return false;
  }
  // Checked again because a BeforeNavigate2 handler may have closed the control or detached the
  // target.
  if (m_closed || !target->OwnerControl()) return false;
  // Must precede NavigateComplete2, so that a handler looking at the target finds the new page
  // committed.
  target->Commit(url);
  if (target == static_cast<BrowserBase*>(this) && m_view) InvalidateRect(m_view, nullptr, TRUE);
  FireUrlEvent(DISPID_NAVIGATECOMPLETE2, target, url);
  return !m_closed;
}

// Calls itself for frames, depth first: each frame finishes before the next one starts, and the
// page completes last. Frames A and B give complete A, complete B, complete page. Frames bypass
// the queue, so the delay and gate that RunStep applies do not hold them.
void Control::LoadPage(BrowserBase* target) {
  if (m_closed || !target->OwnerControl()) return;
  QueryHostInfo(target);
  // A copy to compare with later: once the target shows another URL, the remaining actions are
  // dropped.
  const std::wstring url = target->Url();
  const Page* page = GetScenario()->Find(url);
  if (page) {
    for (const PageFrame& frameSpec : page->frames) {
      if (m_closed || !target->OwnerControl()) return;
      Ref<FrameBrowser> frame =
          Ref<FrameBrowser>::Adopt(new FrameBrowser(this, frameSpec.name, GetScenario()));
      target->AddFrame(frame.get());
      Log(L"navigate " + frameSpec.name + L" " + frameSpec.url);
      // A cancelled frame is simply not loaded; the page goes on with its other frames and still
      // completes.
      if (BeginNavigation(frame.get(), frameSpec.url, false)) LoadPage(frame.get());
    }
  }
  if (m_closed || !target->OwnerControl()) return;
  Log(L"complete " + target->Name() + L" " + url);
  FireUrlEvent(DISPID_DOCUMENTCOMPLETE, target, url);
  // A URL the scenario does not know still gets its host query and DocumentComplete, but has no
  // frames or actions.
  if (!page) return;
  for (const PageAction& action : page->actions) {
    // The page is gone once the host closed the control or navigated it.
    if (m_closed || !target->OwnerControl() || target->Url() != url) return;
    // This only queues, so the page's later actions still get their turn before the new navigation
    // begins.
    if (action.kind == PageAction::Kind::Navigate)
      RequestNavigation(target, action.target);
    else if (action.kind == PageAction::Kind::DropFile)
      DropFile(action.target);
    else if (action.kind == PageAction::Kind::Print)
      Print(target);
    else if (action.kind == PageAction::Kind::KeepExternal)
      KeepExternal(target);
    else if (action.kind == PageAction::Kind::NewWindow || action.kind == PageAction::Kind::OldNewWindow)
      OpenWindow(target, action.target, action.kind == PageAction::Kind::OldNewWindow, false);
    else if (action.kind == PageAction::Kind::Alert || action.kind == PageAction::Kind::Confirm)
      ShowDialog(target, action);
    else
      CallExternal(target, action);
  }
}

void Control::QueryHostInfo(BrowserBase* target) {
  Ref<Document> document(target->CurrentDocument());
  const std::wstring where = target->Name() + L" " + document->Url();
  Ref<IDocHostUIHandler> handler(document->UiHandler());
  if (!handler) {
    Log(L"hostinfo " + where + L" no-handler");
    return;
  }
  // Zeroed first, so a handler that fails without filling it in is logged with flags of 0.
  DOCHOSTUIINFO info = {};
  info.cbSize = sizeof(info);
  const HRESULT hr = handler->GetHostInfo(&info);
  Log(L"hostinfo " + where + L" hr=" + Hex(static_cast<unsigned long>(hr)) + L" flags=" + Hex(info.dwFlags));
}

void Control::DropFile(const std::wstring& url) {
  if (!RegisteredAsDropTarget()) {
    Log(L"drop-refused top " + url);
    return;
  }
  Log(L"drop top " + url);
  // Goes to the top browser even when the action belongs to a frame's page.
  RequestNavigation(this, url);
}

void Control::Print(BrowserBase* target) {
  static const GUID kDocHostCommands = {
      0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};
  const std::wstring where = target->Name() + L" " + target->Url();
  Ref<IOleCommandTarget> commands;
  // Stands when there is no client site or it has no command target, so both cases are logged as
  // the dialog. Any answer but S_OK, S_FALSE included, is logged that way too.
  HRESULT hr = E_NOINTERFACE;
  if (m_clientSite &&
      SUCCEEDED(
          m_clientSite->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(commands.out()))) &&
      commands) {
    hr = commands->Exec(&kDocHostCommands, OLECMDID_SHOWPRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
  }
  Log(hr == S_OK ? L"print " + where + L" host" : L"print-dialog " + where);
}

// window.external of the page's document now, as page script gets it:
// through the UI handler's GetExternal. Null with the outcome to log when
// there is none.
static Ref<IDispatch> CurrentExternal(Document* document, std::wstring* outcome) {
  Ref<IDocHostUIHandler> handler(document->UiHandler());
  if (!handler) {
    *outcome = L"no-handler";
    return Ref<IDispatch>();
  }
  IDispatch* external = nullptr;
  const HRESULT hr = handler->GetExternal(&external);
  // Success with a null object counts as unavailable and is logged as E_POINTER, since hr itself
  // would read as a success.
  if (FAILED(hr) || !external) {
    *outcome = L"unavailable hr=" + Hex(static_cast<unsigned long>(FAILED(hr) ? hr : E_POINTER));
    return Ref<IDispatch>();
  }
  // GetExternal hands over a counted reference; adopting it avoids a second count that nobody
  // would release.
  return Ref<IDispatch>::Adopt(external);
}

// A script that holds on to window.external: the browser keeps it past
// this page, as a script of an outer frame would keep a frame's object.
void Control::KeepExternal(BrowserBase* target) {
  Ref<Document> document(target->CurrentDocument());
  std::wstring outcome;
  // Without an external object this passes null, and outcome then holds the reason for the log
  // line.
  target->Keep(CurrentExternal(document.get(), &outcome).get());
  Log(L"kept " + target->Name() + L" " + document->Url() + (target->Kept() ? L"" : L" " + outcome));
}

// window.external.<name>(args) as page script would call it: on the
// document's object (whose reference is released afterwards, as the real
// control does), or for kept-external on the one the browser kept from an
// earlier page.
void Control::CallExternal(BrowserBase* target, const PageAction& action) {
  Ref<Document> document(target->CurrentDocument());
  const std::wstring where = target->Name() + L" " + document->Url();
  const size_t count = action.args.size();
  std::vector<VARIANTARG> args(count);
  for (size_t i = 0; i < count; ++i) {
    const ScriptValue& value = action.args[i];
    // DISPPARAMS wants the arguments last to first: of three, the script's first goes to args[2]
    // and its third to args[0].
    VARIANTARG& arg = args[count - 1 - i];
    if (value.isString) {
      SetString(&arg, value.text);
    } else {
      VariantInit(&arg);
      V_VT(&arg) = VT_I4;
      V_I4(&arg) = value.number;
    }
  }
  DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(count), 0};
  Log(L"external " + where + L" " + FormatCall(action.target, &params));

  // Reported only for a kept-external call with nothing kept; on the other path CurrentExternal
  // fills in the reason.
  std::wstring outcome = L"none-kept";
  Ref<IDispatch> object = action.kind == PageAction::Kind::CallKeptExternal
                              ? Ref<IDispatch>(target->Kept())
                              : CurrentExternal(document.get(), &outcome);
  if (object) {
    DISPID id = DISPID_UNKNOWN;
    auto* name = const_cast<LPOLESTR>(action.target.c_str());
    HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
      outcome = L"unknown-name hr=" + Hex(static_cast<unsigned long>(hr));
    } else {
      VARIANT result;
      VariantInit(&result);
      // Zeroed so that the SysFreeString calls below get null, which they ignore, when the callee
      // reports no exception.
      EXCEPINFO excepInfo = {};
      UINT argErr = 0;
      hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &excepInfo,
                          &argErr);
      // The function's value is not used, but a returned string or object still has to be
      // released.
      VariantClear(&result);
      SysFreeString(excepInfo.bstrSource);
      SysFreeString(excepInfo.bstrDescription);
      SysFreeString(excepInfo.bstrHelpFile);
      outcome = L"hr=" + Hex(static_cast<unsigned long>(hr));
    }
  }
  // The string arguments belong to this method, so they are freed whether or not the call was
  // made.
  for (VARIANTARG& arg : args) VariantClear(&arg);
  Log(L"external-done " + where + L" " + action.target + L" " + outcome);
}

// --- events --------------------------------------------------------------

// BeforeNavigate2 with the control's seven parameters; false when a sink
// cancelled the navigation (or the control was closed meanwhile).
bool Control::FireBeforeNavigate2(BrowserBase* target, const std::wstring& url) {
  VARIANT urlValue, flags, frameName, postData, headers;
  SetString(&urlValue, url);
  VariantInit(&flags);
  V_VT(&flags) = VT_I4;
  V_I4(&flags) = 0;
  SetString(&frameName, target == static_cast<BrowserBase*>(this) ? L"" : target->Name());
  VariantInit(&postData);
  SetString(&headers, L"");
  // All sinks share this one flag, and a cancel does not stop the loop: the value left after the
  // last sink decides. Any value other than VARIANT_FALSE cancels.
  VARIANT_BOOL cancel = VARIANT_FALSE;

  VARIANTARG args[7];  // in reverse order of the event's parameters
  VariantInit(&args[6]);
  V_VT(&args[6]) = VT_DISPATCH;
  // Borrowed without a reference, which is why args itself is never cleared.
  V_DISPATCH(&args[6]) = AsDispatch(target);
  SetByRefVariant(&args[5], &urlValue);
  SetByRefVariant(&args[4], &flags);
  SetByRefVariant(&args[3], &frameName);
  SetByRefVariant(&args[2], &postData);
  SetByRefVariant(&args[1], &headers);
  VariantInit(&args[0]);
  V_VT(&args[0]) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&args[0]) = &cancel;
  DISPPARAMS params = {args, nullptr, 7, 0};

  // The loop runs over a copy: a sink added during the event misses it, and one removed meanwhile
  // is still called. Invoke's result is ignored, so a failing sink does not cancel.
  for (const Ref<IDispatch>& sink : m_events->Sinks()) {
    if (m_closed) break;
    sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                 nullptr, nullptr);
  }
  // Sinks got these by reference and may have replaced them, so each is cleared, even those that
  // started out empty. A changed URL is not read back; the navigation keeps its own.
  VariantClear(&urlValue);
  VariantClear(&frameName);
  VariantClear(&headers);
  VariantClear(&postData);
  VariantClear(&flags);
  return cancel == VARIANT_FALSE && !m_closed;
}

// NavigateComplete2 and DocumentComplete: (pDisp, URL).
void Control::FireUrlEvent(DISPID id, BrowserBase* target, const std::wstring& url) {
  VARIANT urlValue;
  SetString(&urlValue, url);
  VARIANTARG args[2];
  VariantInit(&args[1]);
  V_VT(&args[1]) = VT_DISPATCH;
  V_DISPATCH(&args[1]) = AsDispatch(target);
  // The URL is the event's second parameter and so takes index 0, with pDisp at index 1.
  SetByRefVariant(&args[0], &urlValue);
  DISPPARAMS params = {args, nullptr, 2, 0};
  for (const Ref<IDispatch>& sink : m_events->Sinks()) {
    if (m_closed) break;
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  VariantClear(&urlValue);
}

// --- connection point ------------------------------------------------------

std::vector<Ref<IDispatch>> EventPoint::Sinks() const {
  std::vector<Ref<IDispatch>> sinks;
  for (const auto& entry : m_sinks) sinks.push_back(entry.second);
  return sinks;
}

void EventPoint::Clear() {
  m_sinks.clear();
  // The host may hold the point longer than the control lives; with null here
  // GetConnectionPointContainer fails instead of following a dangling pointer.
  m_container = nullptr;
}

STDMETHODIMP EventPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) EventPoint::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  // Returns the local copy, as the object may already be deleted.
  return refs;
}

STDMETHODIMP EventPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = DIID_DWebBrowserEvents2;
  return S_OK;
}

STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = m_container;
  if (!m_container) return E_UNEXPECTED;
  m_container->AddRef();
  return S_OK;
}

STDMETHODIMP EventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  Ref<IDispatch> dispatch;
  // The events interface is tried first; a sink that offers only plain IDispatch is accepted as
  // well.
  if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(dispatch.out()))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.out())))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  if (!dispatch) return CONNECT_E_CANNOTCONNECT;
  *cookie = m_nextCookie++;
  // The list holds its own reference besides the local one. Connecting the same sink twice makes
  // two entries with separate cookies, and it is then called twice per event.
  m_sinks.emplace_back(*cookie, dispatch);
  return S_OK;
}

STDMETHODIMP EventPoint::Unadvise(DWORD cookie) {
  for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
    if (it->first == cookie) {
      // Erasing invalidates the iterator, so the method returns at once. A cookie already removed
      // is reported like an unknown one.
      m_sinks.erase(it);
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace stand_in
