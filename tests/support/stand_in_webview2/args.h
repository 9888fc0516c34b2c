// The event arguments the stand-in raises. They hold what the page did; a
// host's answers (put_Cancel, put_Handled, put_NewWindow) are kept for the
// raising side to honour and written to the log as "EVENT.put_NAME VALUE".
#pragma once

#include <string>

#include "common.h"

namespace stand_in_webview2 {

// Describes a navigation about to begin. The URL, id and user flag are fixed at construction; only
// the cancel answer changes, through put_Cancel. The raising side must read Cancelled() after the
// handlers have run, since it is false until one of them sets it.
class NavigationStartingArgs : public Object<ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationStartingArgs(std::wstring uri, UINT64 id, bool userInitiated)
      : m_uri(std::move(uri)), m_id(id), m_userInitiated(userInitiated) {}
  bool Cancelled() const { return m_cancel; }

  STDMETHODIMP get_Uri(LPWSTR* uri) override { return CopyOut(m_uri, uri); }
  STDMETHODIMP get_IsUserInitiated(BOOL* value) override { return Answer(m_userInitiated, value); }
  // Redirects are not modelled: each navigation reports false.
  STDMETHODIMP get_IsRedirected(BOOL* value) override { return Answer(false, value); }
  STAND_IN_STUB(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)
  STDMETHODIMP get_Cancel(BOOL* value) override { return Answer(m_cancel, value); }
  STDMETHODIMP put_Cancel(BOOL value) override;
  STDMETHODIMP get_NavigationId(UINT64* id) override;

 private:
  // Joined with the setter's name and value, this gives log lines such as
  // "NavigationStarting.put_Cancel 1". Tests that compare log text depend on its spelling.
  static std::wstring LogPrefix() { return L"NavigationStarting."; }
  static HRESULT Answer(bool value, BOOL* out);
  // The interface id particular to this class; a wrong one here would present the object as
  // another event's arguments.
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2NavigationStartingEventArgs; }
  std::wstring m_uri;
  UINT64 m_id;
  bool m_userInitiated;
  bool m_cancel = false;
};

// Reports how a navigation ended. It has no setters, hence no log prefix. The id should be the one
// its NavigationStarting arguments carried, because hosts pair the two events by NavigationId.
// Success and status are stored as given and not checked against each other.
class NavigationCompletedArgs : public Object<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status)
      : m_id(id), m_success(success), m_status(status) {}
  STDMETHODIMP get_IsSuccess(BOOL* value) override;
  STDMETHODIMP get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override;
  STDMETHODIMP get_NavigationId(UINT64* id) override;

 private:
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2NavigationCompletedEventArgs; }
  UINT64 m_id;
  bool m_success;
  COREWEBVIEW2_WEB_ERROR_STATUS m_status;
};

// A message a document posted (chrome.webview.postMessage): source is the
// posting document's URL, json the message as JSON; isString when the page
// posted a string (TryGetWebMessageAsString gives it, else E_INVALIDARG).
class WebMessageArgs : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::wstring source, std::wstring json, bool isString, std::wstring text)
      : m_source(std::move(source)), m_json(std::move(json)), m_isString(isString), m_text(std::move(text)) {}
  STDMETHODIMP get_Source(LPWSTR* value) override { return CopyOut(m_source, value); }
  STDMETHODIMP get_WebMessageAsJson(LPWSTR* value) override { return CopyOut(m_json, value); }
  STDMETHODIMP TryGetWebMessageAsString(LPWSTR* value) override;

 private:
  // Together with the other Answers overrides, this ties each class to exactly one event-argument
  // interface.
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2WebMessageReceivedEventArgs; }
  std::wstring m_source, m_json;
  // Decides whether m_text can be read at all: when false, TryGetWebMessageAsString fails whatever
  // m_text holds, and only the JSON form is available.
  bool m_isString;
  std::wstring m_text;
};

// Carries a request for a new window and up to two answers. put_Handled and put_NewWindow are
// independent: supplying a window does not mark the event handled, so the raising side has to look
// at both Handled() and HasNewWindow().
class NewWindowArgs : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : m_uri(std::move(uri)) {}
  bool Handled() const { return m_handled; }
  // Tells only whether a window is set now; put_NewWindow with null makes it false again.
  bool HasNewWindow() const { return static_cast<bool>(m_newWindow); }

  STDMETHODIMP get_Uri(LPWSTR* uri) override { return CopyOut(m_uri, uri); }
  STDMETHODIMP put_NewWindow(ICoreWebView2* window) override;
  STDMETHODIMP get_NewWindow(ICoreWebView2** window) override;
  STDMETHODIMP put_Handled(BOOL handled) override;
  STDMETHODIMP get_Handled(BOOL* handled) override;
  STDMETHODIMP get_IsUserInitiated(BOOL* value) override;
  STAND_IN_STUB(GetDeferral, ICoreWebView2Deferral**)
  STAND_IN_STUB(get_WindowFeatures, ICoreWebView2WindowFeatures**)

 private:
  static std::wstring LogPrefix() { return L"NewWindowRequested."; }
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2NewWindowRequestedEventArgs; }
  std::wstring m_uri;
  bool m_handled = false;
  // Owns a reference to the host's window until it is replaced or these arguments are destroyed.
  Ref<ICoreWebView2> m_newWindow;
};

// Carries the host's answers to a download that is about to start: cancel, handled and a result
// path. The three are stored separately, so cancelling does not set handled, and a path may be
// present on a cancelled download.
class DownloadArgs : public Object<ICoreWebView2DownloadStartingEventArgs> {
 public:
  explicit DownloadArgs(std::wstring uri) : m_uri(std::move(uri)) {}
  bool Cancelled() const { return m_cancel; }
  bool Handled() const { return m_handled; }

  STAND_IN_STUB(get_DownloadOperation, ICoreWebView2DownloadOperation**)
  STDMETHODIMP get_Cancel(BOOL* value) override;
  STDMETHODIMP put_Cancel(BOOL value) override;
  // Gives back the path the host last set, and an empty one before that; no default path is made
  // up from the URL.
  STDMETHODIMP get_ResultFilePath(LPWSTR* path) override { return CopyOut(m_path, path); }
  STDMETHODIMP put_ResultFilePath(LPCWSTR path) override;
  STDMETHODIMP get_Handled(BOOL* value) override;
  STDMETHODIMP put_Handled(BOOL value) override;
  STAND_IN_STUB(GetDeferral, ICoreWebView2Deferral**)

 private:
  static std::wstring LogPrefix() { return L"DownloadStarting."; }
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2DownloadStartingEventArgs; }
  std::wstring m_uri, m_path;
  bool m_cancel = false;
  bool m_handled = false;
};

// Hands a new frame to the host. It keeps its own reference, so the frame outlives the event for
// as long as the arguments do, and get_Frame adds another for each caller.
class FrameCreatedArgs : public Object<ICoreWebView2FrameCreatedEventArgs> {
 public:
  explicit FrameCreatedArgs(ICoreWebView2Frame* frame) : m_frame(frame) {}
  STDMETHODIMP get_Frame(ICoreWebView2Frame** frame) override;

 private:
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2FrameCreatedEventArgs; }
  Ref<ICoreWebView2Frame> m_frame;
};

// Describes one key event. The constructor takes the virtual key and the lParam separately and
// does not compare them, so the caller must pass values from the same key message.
class AcceleratorKeyArgs : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  AcceleratorKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, LPARAM lParam)
      : m_kind(kind), m_key(key), m_lParam(lParam) {}
  // False until a handler calls put_Handled with a nonzero value, so a key that no handler claims
  // stays unhandled.
  bool Handled() const { return m_handled; }

  STDMETHODIMP get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override;
  STDMETHODIMP get_VirtualKey(UINT* key) override;
  STDMETHODIMP get_KeyEventLParam(INT* lParam) override;
  STDMETHODIMP get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override;
  STDMETHODIMP get_Handled(BOOL* handled) override;
  STDMETHODIMP put_Handled(BOOL handled) override;

 private:
  static std::wstring LogPrefix() { return L"AcceleratorKeyPressed."; }
  bool Answers(REFIID riid) const override { return riid == IID_ICoreWebView2AcceleratorKeyPressedEventArgs; }
  COREWEBVIEW2_KEY_EVENT_KIND m_kind;
  UINT m_key;
  // The single source for both get_KeyEventLParam and get_PhysicalKeyStatus, which therefore
  // cannot disagree. It is kept at full width and narrowed only when read.
  LPARAM m_lParam;
  bool m_handled = false;
};

}  // namespace stand_in_webview2
