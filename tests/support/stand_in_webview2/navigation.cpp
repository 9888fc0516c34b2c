// The pages' side of the web view: navigations, frames and the scenario's
// actions, each step from the message loop as the runtime raises them.
#include <utility>

#include "args.h"
#include "settings.h"
#include "webview.h"

namespace stand_in_webview2 {

namespace {

// True for a directory as well as a file, since only the attribute lookup has to succeed.
bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// The id is taken here, at the time of the request, so that a Stop made before the posted step
// runs still covers this navigation. Frame navigations draw from the same counter, so the ids of
// top-level loads need not be consecutive.
void WebView::BeginTop(const std::wstring& url, bool userInitiated) {
  const UINT64 id = ++m_lastNavigation;
  Ref<WebView> self(this);
  Post([self, url, userInitiated, id] { self->LoadTop(url, userInitiated, id); });
}

void WebView::LoadTop(const std::wstring& url, bool userInitiated, UINT64 id) {
  // A stopped navigation ends without any event, not even NavigationCompleted. With id 5 requested
  // and then Stop, m_stopped is 5 and 5 <= 5 returns here; the next request gets 6 and passes.
  if (m_closed || id <= m_stopped) return;
  Ref<WebView> self(this);  // a handler may release the last reference
  auto starting = Ref<NavigationStartingArgs>::Adopt(new NavigationStartingArgs(url, id, userInitiated));
  Log(L"raise NavigationStarting top " + url);
  m_navigationStarting.Raise(static_cast<ICoreWebView2*>(this), starting.get());
  if (m_closed) return;
  // Cancelling leaves the shown document alone: CommitTop is not reached, so m_source, the frames
  // and the old page's queued actions carry on, and the host gets a failed completion.
  if (starting->Cancelled()) {
    Log(L"cancelled top " + url);
    auto completed = Ref<NavigationCompletedArgs>::Adopt(
        new NavigationCompletedArgs(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED));
    m_navigationCompleted.Raise(static_cast<ICoreWebView2*>(this), completed.get());
    return;
  }
  CommitTop(url, id);
}

void WebView::CommitTop(const std::wstring& url, UINT64 id) {
  DestroyFrames();
  m_source = url;
  m_title = url;  // until the page names itself
  // From here Current() is false for the former document's id, which is what ends its queued
  // actions and gate polls at their next turn.
  m_document = id;
  Log(L"commit top " + url + L" scripts=" + std::to_wstring(m_scripts.size()));
  if (m_onCommit) m_onCommit();

  const Page* page = m_scenario->Find(url);
  std::vector<Ref<Frame>> loaded;
  // A URL without a page block skips the loop and still completes. Current(id) is tested on every
  // round because a handler may have closed the web view during the last one.
  for (size_t i = 0; page && i < page->frames.size() && Current(id); ++i) {
    auto frame = Ref<Frame>::Adopt(new Frame(page->frames[i].name));
    m_frames.push_back(frame);
    Log(L"raise FrameCreated " + frame->Name());
    auto created = Ref<FrameCreatedArgs>::Adopt(new FrameCreatedArgs(frame.get()));
    m_frameCreated.Raise(static_cast<ICoreWebView2*>(this), created.get());
    // Only frames whose navigation committed are kept for playing; a cancelled one stays in
    // m_frames but gets no actions.
    if (Current(id) && NavigateFrame(frame.get(), page->frames[i].url)) loaded.push_back(frame);
  }
  if (!Current(id)) return;
  Log(L"complete top " + url);
  auto completed = Ref<NavigationCompletedArgs>::Adopt(
      new NavigationCompletedArgs(id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN));
  m_navigationCompleted.Raise(static_cast<ICoreWebView2*>(this), completed.get());
  // Actions start after NavigationCompleted, the frames' ahead of the top document's. No check is
  // needed after the handlers, as each posted step tests Current() itself.
  for (const Ref<Frame>& frame : loaded) PlayActions(frame->Source(), frame, id);
  PlayActions(url, Ref<Frame>(), id);
}

void WebView::DestroyFrames() {
  // The list is emptied before any Destroy runs, and the local references keep the frames alive
  // until the loop is over.
  std::vector<Ref<Frame>> frames;
  frames.swap(m_frames);
  for (const Ref<Frame>& frame : frames) frame->Destroy();
}

// Unlike a top-level load this runs at once, within the caller's turn. True means the frame
// committed and both it and its document outlived the handlers, so the caller may play the new
// page's actions.
bool WebView::NavigateFrame(Frame* frame, const std::wstring& url) {
  const UINT64 id = ++m_lastNavigation;
  // The frame's own id does not replace m_document: with the top document at 1 and this navigation
  // at 2, Current(1) stays true.
  const UINT64 document = m_document;
  auto starting = Ref<NavigationStartingArgs>::Adopt(new NavigationStartingArgs(url, id, false));
  Log(L"raise FrameNavigationStarting " + frame->Name() + L" " + url);
  m_frameNavigationStarting.Raise(static_cast<ICoreWebView2*>(this), starting.get());
  // The web view's and the frame's handlers share one args object, so either can cancel; the
  // result is read only after both have run.
  frame->navigationStarting.Raise(static_cast<ICoreWebView2Frame*>(frame), starting.get());
  if (!Current(document) || frame->Destroyed()) return false;
  const bool cancelled = starting->Cancelled();
  if (cancelled) {
    Log(L"cancelled " + frame->Name() + L" " + url);
  } else {
    frame->SetSource(url);
    Log(L"commit " + frame->Name() + L" " + url + L" scripts=" + std::to_wstring(m_scripts.size()));
    Log(L"complete " + frame->Name() + L" " + url);
  }
  auto completed = Ref<NavigationCompletedArgs>::Adopt(new NavigationCompletedArgs(
      id, !cancelled,
      cancelled ? COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED : COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN));
  // Completion goes to the frame's handlers only, for a cancelled navigation too, not to the web
  // view's NavigationCompleted.
  frame->navigationCompleted.Raise(static_cast<ICoreWebView2Frame*>(frame), completed.get());
  return !cancelled && Current(document) && !frame->Destroyed();
}

// Posts a single action, whose step then calls back here with next + 1. Each action thus gets its
// own turn, and the host's handlers can act in between.
void WebView::PlayActions(const std::wstring& url, Ref<Frame> frame, UINT64 document, size_t next) {
  const Page* page = m_scenario->Find(url);
  if (!page || next >= page->actions.size()) return;
  Ref<WebView> self(this);
  const wchar_t* where = frame ? frame->Name().c_str() : L"top";
  // The gate is looked at only before the first action, so deleting the file later does not halt a
  // page that has begun. A page without actions has already returned above and is never held.
  if (next == 0 && !page->loadGate.empty() && !FileExists(page->loadGate)) {
    Log(std::wstring(L"held ") + where + L" " + url);
    WaitForGate(url, frame, document);
    return;
  }
  // The bare page pointer stays valid because self keeps the web view, and with it the constant
  // scenario, alive.
  Post([self, url, frame, document, next, page] {
    if (!self->Current(document)) return;
    // Stops the rest of a frame's list once the frame has moved on. If page A lists a navigate to
    // B and then a message, the message's step finds Source() at B and is not played.
    if (frame && (frame->Destroyed() || frame->Source() != url)) return;
    self->PlayAction(page->actions[next], frame.get());
    self->PlayActions(url, frame, document, next + 1);
  });
}

// Looks for the page's go-ahead file every 20 ms (without a further line).
void WebView::WaitForGate(const std::wstring& url, Ref<Frame> frame, UINT64 document) {
  Ref<WebView> self(this);
  PostAfter(20, [self, url, frame, document] {
    // Each look is a separate delayed post, so returning here is what ends the polling when the
    // page is replaced or the web view closed.
    if (!self->Current(document)) return;
    const Page* page = self->m_scenario->Find(url);
    if (!FileExists(page->loadGate)) {
      self->WaitForGate(url, frame, document);
      return;
    }
    // Starts from action 0, which tests the gate once more; a file gone again by then means
    // another "held" line and more waiting.
    self->PlayActions(url, frame, document, 0);
  });
}

void WebView::PlayAction(const PageAction& action, Frame* frame) {
  switch (action.kind) {
    case PageAction::Kind::Message:
    case PageAction::Kind::MessageJson:
      PostMessageFromPage(action, frame);
      break;
    case PageAction::Kind::Navigate:
      if (!frame) {
        // A page's own navigation is not user-initiated. The actions after it still run if the
        // host cancels, but stop once the new document commits.
        BeginTop(action.text, false);
      } else if (NavigateFrame(frame, action.text)) {
        PlayActions(action.text, Ref<Frame>(frame), m_document);
      }
      break;
    case PageAction::Kind::NewWindow:
      RequestNewWindow(action.text);
      break;
    case PageAction::Kind::Download:
      StartDownload(action.text);
      break;
    case PageAction::Kind::Title:
      if (frame) {
        Log(L"title-ignored " + frame->Name());
        break;
      }
      m_title = action.text;
      Log(L"raise DocumentTitleChanged " + Quote(m_title));
      m_documentTitleChanged.Raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
      break;
  }
}

void WebView::PostMessageFromPage(const PageAction& action, Frame* frame) {
  // Both kinds travel as JSON: a plain message is encoded by JsonString, a message-json text is
  // passed on exactly as the scenario has it.
  const bool isString = action.kind == PageAction::Kind::Message;
  const std::wstring json = isString ? JsonString(action.text) : action.text;
  const std::wstring source = frame ? frame->Source() : m_source;
  const std::wstring where = (frame ? frame->Name() : std::wstring(L"top")) + L" " + source;
  BOOL enabled = TRUE;
  // Read for each message, so a host that switches messages off mid-page loses the ones that
  // follow.
  m_settings->get_IsWebMessageEnabled(&enabled);
  if (!enabled) {
    Log(L"message-dropped " + where + L" " + Quote(json));
    return;
  }
  Log(L"raise WebMessageReceived " + where + L" " + Quote(json));
  auto args = Ref<WebMessageArgs>::Adopt(new WebMessageArgs(source, json, isString, action.text));
  if (frame) {
    // A frame's message reaches the handlers on that frame only, not the web view's.
    frame->webMessageReceived.Raise(static_cast<ICoreWebView2Frame*>(frame), args.get());
  } else {
    m_webMessageReceived.Raise(static_cast<ICoreWebView2*>(this), args.get());
  }
}

void WebView::RequestNewWindow(const std::wstring& url) {
  Log(L"raise NewWindowRequested " + url);
  auto args = Ref<NewWindowArgs>::Adopt(new NewWindowArgs(url));
  m_newWindowRequested.Raise(static_cast<ICoreWebView2*>(this), args.get());
  // Unhandled, the runtime would open a browser window of its own.
  const wchar_t* outcome = args->Handled() ? L"handled" : args->HasNewWindow() ? L"into-window" : L"opened";
  Log(L"new-window " + url + L" " + outcome);
}

void WebView::StartDownload(const std::wstring& url) {
  Log(L"raise DownloadStarting " + url);
  auto args = Ref<DownloadArgs>::Adopt(new DownloadArgs(url));
  m_downloadStarting.Raise(static_cast<ICoreWebView2*>(this), args.get());
  // Neither cancelled nor handled, the runtime would save the file.
  const wchar_t* outcome = args->Cancelled() ? L"cancelled" : args->Handled() ? L"handled" : L"saved";
  Log(L"download " + url + L" " + outcome);
}

}  // namespace stand_in_webview2
