/*
 * Keeps a host's handlers for one frame and answers its calls, logging them with the frame's name
 * and URL. The handler lists for navigation and messages are public, so their events are raised
 * from outside; only Destroyed is raised here. Destroy ends the frame's life: it notifies the
 * host, empties the lists, and from then on scripts and messages are refused with
 * ERROR_INVALID_STATE.
 */
#include "frame.h"

namespace stand_in_webview2 {

void Frame::Destroy() {
  if (m_destroyed) return;
  // Set before the event is raised, so a handler that asks IsDestroyed gets TRUE and a nested
  // Destroy returns at once.
  m_destroyed = true;
  Log(L"raise Frame.Destroyed" + Where());
  // A handler may release the last outside reference while the lists below are still to be
  // cleared.
  Ref<Frame> self(this);
  // The cast gives the null a pointer type, without which the template could not deduce Args.
  m_destroyedHandlers.Raise(static_cast<ICoreWebView2Frame*>(this), static_cast<IUnknown*>(nullptr));
  m_destroyedHandlers.Clear();
  navigationStarting.Clear();
  navigationCompleted.Clear();
  webMessageReceived.Clear();
  m_silent.Clear();
}

HRESULT Frame::get_Name(LPWSTR* name) {
  Log(L"Frame.get_Name" + Where());
  return CopyOut(m_name, name);
}

HRESULT Frame::add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler,
                             EventRegistrationToken* token) {
  Log(L"Frame.add_Destroyed" + Where());
  return m_destroyedHandlers.Add(handler, token);
}

HRESULT Frame::remove_Destroyed(EventRegistrationToken token) {
  Log(L"Frame.remove_Destroyed" + Where());
  return m_destroyedHandlers.Remove(token);
}

// Unlike the other interface methods here, this one writes no log line.
HRESULT Frame::IsDestroyed(BOOL* destroyed) {
  if (!destroyed) return E_POINTER;
  *destroyed = m_destroyed ? TRUE : FALSE;
  return S_OK;
}

HRESULT Frame::add_NavigationStarting(ICoreWebView2FrameNavigationStartingEventHandler* handler,
                                      EventRegistrationToken* token) {
  Log(L"Frame.add_NavigationStarting" + Where());
  return navigationStarting.Add(handler, token);
}

HRESULT Frame::remove_NavigationStarting(EventRegistrationToken token) {
  Log(L"Frame.remove_NavigationStarting" + Where());
  return navigationStarting.Remove(token);
}

HRESULT Frame::add_NavigationCompleted(ICoreWebView2FrameNavigationCompletedEventHandler* handler,
                                       EventRegistrationToken* token) {
  Log(L"Frame.add_NavigationCompleted" + Where());
  return navigationCompleted.Add(handler, token);
}

HRESULT Frame::remove_NavigationCompleted(EventRegistrationToken token) {
  Log(L"Frame.remove_NavigationCompleted" + Where());
  return navigationCompleted.Remove(token);
}

// The script is logged but not run. A handler gets S_OK and the JSON text null, whatever the
// script says.
HRESULT Frame::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  Log(L"Frame.ExecuteScript" + Where() + L" " + Quote(script));
  if (m_destroyed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  if (handler) {
    // The reference keeps the handler alive until the posted task has run, after this call has
    // returned.
    Ref<ICoreWebView2ExecuteScriptCompletedHandler> keep(handler);
    Post([keep] { keep->Invoke(S_OK, L"null"); });
  }
  return S_OK;
}

HRESULT Frame::PostWebMessageAsJson(LPCWSTR json) {
  Log(L"Frame.PostWebMessageAsJson" + Where() + L" " + Quote(json));
  // The message goes no further than the log, and the JSON is not checked.
  return m_destroyed ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}

HRESULT Frame::PostWebMessageAsString(LPCWSTR text) {
  Log(L"Frame.PostWebMessageAsString" + Where() + L" " + Quote(text));
  return m_destroyed ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}

HRESULT Frame::add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                      EventRegistrationToken* token) {
  Log(L"Frame.add_WebMessageReceived" + Where());
  return webMessageReceived.Add(handler, token);
}

HRESULT Frame::remove_WebMessageReceived(EventRegistrationToken token) {
  Log(L"Frame.remove_WebMessageReceived" + Where());
  return webMessageReceived.Remove(token);
}

}  // namespace stand_in_webview2
