// A frame of the top document, as ICoreWebView2_4::FrameCreated hands it to
// a host: its name, its own navigation and message events, and the calls a
// host makes into it (logged as "Frame.METHOD NAME URL …"). The web view
// raises its events; the frame only keeps the handlers.
#pragma once

#include <string>

#include "common.h"

namespace stand_in_webview2 {

class Frame : public Object<ICoreWebView2Frame2> {
 public:
  explicit Frame(std::wstring name) : m_name(std::move(name)) {}

  const std::wstring& Name() const { return m_name; }
  const std::wstring& Source() const { return m_source; }
  void SetSource(const std::wstring& url) { m_source = url; }
  bool Destroyed() const { return m_destroyed; }
  // The document that held the frame is gone: Destroyed is raised once and
  // the handlers are dropped (they may hold the host, which holds us).
  void Destroy();

  Handlers<ICoreWebView2FrameNavigationStartingEventHandler> navigationStarting;
  Handlers<ICoreWebView2FrameNavigationCompletedEventHandler> navigationCompleted;
  Handlers<ICoreWebView2FrameWebMessageReceivedEventHandler> webMessageReceived;

  STDMETHODIMP get_Name(LPWSTR* name) override;
  STDMETHODIMP add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler,
                             EventRegistrationToken* token) override;
  STDMETHODIMP remove_Destroyed(EventRegistrationToken token) override;
  STDMETHODIMP IsDestroyed(BOOL* destroyed) override;
  STDMETHODIMP add_NavigationStarting(ICoreWebView2FrameNavigationStartingEventHandler* handler,
                                      EventRegistrationToken* token) override;
  STDMETHODIMP remove_NavigationStarting(EventRegistrationToken token) override;
  STDMETHODIMP add_NavigationCompleted(ICoreWebView2FrameNavigationCompletedEventHandler* handler,
                                       EventRegistrationToken* token) override;
  STDMETHODIMP remove_NavigationCompleted(EventRegistrationToken token) override;
  STDMETHODIMP ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  STDMETHODIMP PostWebMessageAsJson(LPCWSTR json) override;
  STDMETHODIMP PostWebMessageAsString(LPCWSTR text) override;
  STDMETHODIMP add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                      EventRegistrationToken* token) override;
  STDMETHODIMP remove_WebMessageReceived(EventRegistrationToken token) override;
#include "frame_stubs.inc"

 private:
  std::wstring LogPrefix() const { return L"Frame."; }
  std::wstring Where() const { return L" " + m_name + L" " + m_source; }
  bool Answers(REFIID riid) const override {
    return riid == IID_ICoreWebView2Frame || riid == IID_ICoreWebView2Frame2;
  }

  std::wstring m_name;
  std::wstring m_source = L"about:blank";
  bool m_destroyed = false;
  Handlers<ICoreWebView2FrameDestroyedEventHandler> m_destroyedHandlers;
  SilentHandlers m_silent;
};

}  // namespace stand_in_webview2
