// The web view (ICoreWebView2 up to _13) of one controller: navigations,
// the pages' side played from the scenario, scripts and messages, and the
// log of every call a host makes ("METHOD ARGS", see README.md).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "frame.h"
#include "scenario.h"

namespace stand_in_webview2 {

class Settings;

class WebView : public Object<ICoreWebView2_13> {
 public:
  WebView(std::shared_ptr<const Scenario> scenario, ICoreWebView2Profile* profile);
  ~WebView() override;

  // The controller closed: pending work stops, frames are destroyed and
  // every handler is dropped; later calls fail as on a closed web view.
  void Close();
  const std::wstring& Source() const { return m_source; }
  // Called after each top-level commit (the controller repaints the URL).
  void OnCommit(std::function<void()> callback) { m_onCommit = std::move(callback); }

  STDMETHODIMP get_Settings(ICoreWebView2Settings** settings) override;
  STDMETHODIMP get_Source(LPWSTR* uri) override;
  STDMETHODIMP Navigate(LPCWSTR uri) override;
  STDMETHODIMP add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                      EventRegistrationToken* token) override;
  STDMETHODIMP remove_NavigationStarting(EventRegistrationToken token) override;
  STDMETHODIMP add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                           EventRegistrationToken* token) override;
  STDMETHODIMP remove_FrameNavigationStarting(EventRegistrationToken token) override;
  STDMETHODIMP add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                       EventRegistrationToken* token) override;
  STDMETHODIMP remove_NavigationCompleted(EventRegistrationToken token) override;
  STDMETHODIMP AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  STDMETHODIMP RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  STDMETHODIMP ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  STDMETHODIMP PostWebMessageAsJson(LPCWSTR json) override;
  STDMETHODIMP PostWebMessageAsString(LPCWSTR text) override;
  STDMETHODIMP add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                      EventRegistrationToken* token) override;
  STDMETHODIMP remove_WebMessageReceived(EventRegistrationToken token) override;
  STDMETHODIMP Reload() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                      EventRegistrationToken* token) override;
  STDMETHODIMP remove_NewWindowRequested(EventRegistrationToken token) override;
  STDMETHODIMP add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                        EventRegistrationToken* token) override;
  STDMETHODIMP remove_DocumentTitleChanged(EventRegistrationToken token) override;
  STDMETHODIMP get_DocumentTitle(LPWSTR* title) override;
  STDMETHODIMP add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                EventRegistrationToken* token) override;
  STDMETHODIMP remove_FrameCreated(EventRegistrationToken token) override;
  STDMETHODIMP add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                    EventRegistrationToken* token) override;
  STDMETHODIMP remove_DownloadStarting(EventRegistrationToken token) override;
  STDMETHODIMP get_Profile(ICoreWebView2Profile** profile) override;
#include "webview_stubs.inc"

 private:
  std::wstring LogPrefix() const { return L""; }
  bool Answers(REFIID riid) const override;
  HRESULT Closed() const { return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); }

  // Navigation (navigation.cpp): each step runs from the message loop.
  // A top-level navigation: requested now, NavigationStarting (and the
  // rest) from the message loop. Host navigations count as user-initiated.
  void BeginTop(const std::wstring& url, bool userInitiated = true);
  void LoadTop(const std::wstring& url, bool userInitiated, UINT64 id);
  void CommitTop(const std::wstring& url, UINT64 id);
  void DestroyFrames();
  bool NavigateFrame(Frame* frame, const std::wstring& url);
  // The page's actions at url, in the top document (frame null) or a frame,
  // one per message-loop turn; they stop once the document is gone.
  void PlayActions(const std::wstring& url, Ref<Frame> frame, UINT64 document, size_t next = 0);
  void WaitForGate(const std::wstring& url, Ref<Frame> frame, UINT64 document);
  void PlayAction(const PageAction& action, Frame* frame);
  void PostMessageFromPage(const PageAction& action, Frame* frame);
  void RequestNewWindow(const std::wstring& url);
  void StartDownload(const std::wstring& url);
  bool Current(UINT64 document) const { return !m_closed && document == m_document; }

  std::shared_ptr<const Scenario> m_scenario;
  Ref<Settings> m_settings;
  Ref<ICoreWebView2Profile> m_profile;
  std::function<void()> m_onCommit;
  std::wstring m_source = L"about:blank";
  std::wstring m_title;
  UINT64 m_lastNavigation = 0;
  UINT64 m_document = 0;  // the navigation id of the document shown now
  UINT64 m_stopped = 0;   // navigations up to this id were stopped
  bool m_closed = false;
  int m_scriptCount = 0;
  std::vector<std::pair<std::wstring, std::wstring>> m_scripts;  // id, script
  std::vector<Ref<Frame>> m_frames;
  SilentHandlers m_silent;

  Handlers<ICoreWebView2NavigationStartingEventHandler> m_navigationStarting;
  Handlers<ICoreWebView2NavigationStartingEventHandler> m_frameNavigationStarting;
  Handlers<ICoreWebView2NavigationCompletedEventHandler> m_navigationCompleted;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> m_webMessageReceived;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> m_newWindowRequested;
  Handlers<ICoreWebView2DocumentTitleChangedEventHandler> m_documentTitleChanged;
  Handlers<ICoreWebView2FrameCreatedEventHandler> m_frameCreated;
  Handlers<ICoreWebView2DownloadStartingEventHandler> m_downloadStarting;
};

}  // namespace stand_in_webview2
