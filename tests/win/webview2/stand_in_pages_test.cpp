// The pages' side of the stand-in WebView2 runtime, as a host sees it
// through the documented events: navigations (a cancelled one does not
// commit), messages from the top document and from frames (each with its
// own document's URL), new windows, downloads, titles, keys, and the log of
// the host's calls.
#include "webview2_fixture.h"

namespace webview2_test {
namespace {

using TitleChanged = Handler<ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*>;
using NewWindow = Handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                          ICoreWebView2NewWindowRequestedEventArgs*>;
using Download = Handler<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                         ICoreWebView2DownloadStartingEventArgs*>;
using Key = Handler<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                    ICoreWebView2AcceleratorKeyPressedEventArgs*>;
using ScriptDone = Handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using ScriptAdded =
    Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using Cleared = Handler<ICoreWebView2ClearBrowsingDataCompletedHandler, HRESULT>;

// Returns UTF-8, the form the scenarios and the log use. text starts as null so that a failed
// getter leaves a defined pointer behind.
std::string UriOf(ICoreWebView2NavigationStartingEventArgs* args) {
  LPWSTR text = nullptr;
  args->get_Uri(&text);
  return Narrow(Take(text));
}

// A host that cancels every top-level navigation to a URL holding "blocked"
// and every frame navigation to one holding "refused", and keeps what it saw.
class NavigationTest : public StandInWebView2Test {
 protected:
  // Registers three handlers that capture this and record into the members below, so it has to run
  // after StartWebView and before the first Navigate. An ASSERT here only leaves Watch itself;
  // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void Watch() {
    EventRegistrationToken token;
    auto* starting = new Starting(IID_ICoreWebView2NavigationStartingEventHandler,
                                  [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                    const std::string uri = UriOf(args);
                                    m_started.push_back(uri);
                                    if (uri.find("blocked") != std::string::npos) args->put_Cancel(TRUE);
                                    return S_OK;
                                  });
    ASSERT_EQ(m_webView->add_NavigationStarting(starting, &token), S_OK);
    // COM counting: new gave one reference and the add call took its own, so this one is dropped
    // and the event source alone keeps the handler alive.
    starting->Release();
    auto* frameStarting =
        new Starting(IID_ICoreWebView2NavigationStartingEventHandler,
                     [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                       const std::string uri = UriOf(args);
                       // Frame navigations arrive through the top web view's event with the same
                       // argument type; a list of their own keeps m_started to top-level ones.
                       m_frameStarted.push_back(uri);
                       if (uri.find("refused") != std::string::npos) args->put_Cancel(TRUE);
                       return S_OK;
                     });
    ASSERT_EQ(m_webView->add_FrameNavigationStarting(frameStarting, &token), S_OK);
    frameStarting->Release();
    // Raised for cancelled navigations too, then with IsSuccess false and the reason in the
    // status.
    auto* completed = new Completed(IID_ICoreWebView2NavigationCompletedEventHandler,
                                    [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                                      BOOL success = FALSE;
                                      COREWEBVIEW2_WEB_ERROR_STATUS status{};
                                      args->get_IsSuccess(&success);
                                      args->get_WebErrorStatus(&status);
                                      m_completed.emplace_back(success != FALSE, status);
                                      return S_OK;
                                    });
    ASSERT_EQ(m_webView->add_NavigationCompleted(completed, &token), S_OK);
    completed->Release();
  }

  std::vector<std::string> m_started, m_frameStarted;
  // One pair per finished navigation, in the order of the events: IsSuccess, then the error
  // status.
  std::vector<std::pair<bool, COREWEBVIEW2_WEB_ERROR_STATUS>> m_completed;
};

// The start page navigates on to the blocked URL by itself, so one Navigate call yields two
// navigations: the first commits, the second is cancelled in Watch's handler.
TEST_F(NavigationTest, ACancelledNavigationIsNotCommitted) {
  ASSERT_NO_FATAL_FAILURE(
      StartWebView("page http://127.0.0.1:8765/start\n"
                   "navigate http://127.0.0.1:8765/blocked\n"));
  ASSERT_NO_FATAL_FAILURE(Watch());
  ASSERT_EQ(m_webView->Navigate(L"http://127.0.0.1:8765/start"), S_OK);
  EXPECT_TRUE(m_started.empty()) << "NavigationStarting comes from the message loop, not from Navigate";
  // The log helpers return the index of the line, or a negative number if it is not there.
  ASSERT_GE(WaitForLine("cancelled top http://127.0.0.1:8765/blocked"), 0);
  // Both completions must be in before the checks below index them.
  ASSERT_TRUE(PumpUntil([&] { return m_completed.size() == 2; }, kTimeoutMs));

  EXPECT_EQ(m_started,
            (std::vector<std::string>{"http://127.0.0.1:8765/start", "http://127.0.0.1:8765/blocked"}));
  EXPECT_TRUE(m_completed[0].first);
  EXPECT_FALSE(m_completed[1].first);
  EXPECT_EQ(m_completed[1].second, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  EXPECT_EQ(Source(), "http://127.0.0.1:8765/start");
  // Commit lines go on after the URL (such as scripts=1), so the trailing * is needed: without it
  // this check for absence could pass although the commit was logged.
  EXPECT_LT(m_session->FindLine("commit top http://127.0.0.1:8765/blocked*"), 0);
  EXPECT_GE(m_session->FindLine("Navigate http://127.0.0.1:8765/start"), 0);
  EXPECT_GE(m_session->FindLine("NavigationStarting.put_Cancel 1"), 0);
}

// Frames are created (FrameCreated), navigate (FrameNavigationStarting, which
// a host may cancel) and post with their own URL as the source.
TEST_F(NavigationTest, MessagesCarryTheSendingDocumentsUrl) {
  // Each page line opens the steps played when that URL loads, in the top document or in a frame.
  // Two layers of escaping apply: the C++ literal for the first news message reads message "from
  // \"news\"" in the scenario, and the page posts from "news".
  ASSERT_NO_FATAL_FAILURE(
      StartWebView("page http://127.0.0.1:8765/login\n"
                   "frame news http://127.0.0.1:9000/news\n"
                   "frame ads http://127.0.0.1:9000/refused\n"
                   "message \"from top\"\n"
                   "page http://127.0.0.1:9000/news\n"
                   "message \"from \\\"news\\\"\"\n"
                   "message-json \"{\\\"n\\\":1}\"\n"
                   "page http://127.0.0.1:9000/refused\n"
                   "message \"never\"\n"));
  ASSERT_NO_FATAL_FAILURE(Watch());
  std::vector<Received> top, frames;
  std::vector<std::string> frameNames;
  // Holds a reference to each frame beyond its life, so that IsDestroyed can still be asked at the
  // end.
  std::vector<Com<ICoreWebView2Frame>> kept;
  EventRegistrationToken token;
  auto* message = new Message(IID_ICoreWebView2WebMessageReceivedEventHandler,
                              [&](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                top.push_back(Read(args));
                                return S_OK;
                              });
  ASSERT_EQ(m_webView->add_WebMessageReceived(message, &token), S_OK);
  message->Release();
  Com<ICoreWebView2_4> webView4;
  ASSERT_EQ(m_webView.As(IID_ICoreWebView2_4, &webView4), S_OK);
  auto* created =
      new FrameCreated(IID_ICoreWebView2FrameCreatedEventHandler,
                       [&](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
                         // The element is made first so that get_Frame can write straight into it;
                         // back() then stays this frame for the rest of the handler.
                         kept.emplace_back();
                         args->get_Frame(kept.back().out());
                         LPWSTR name = nullptr;
                         kept.back()->get_Name(&name);
                         frameNames.push_back(Narrow(Take(name)));
                         Com<ICoreWebView2Frame2> frame2;
                         if (FAILED(kept.back().As(IID_ICoreWebView2Frame2, &frame2))) return E_NOINTERFACE;
                         // Frame messages come through the frame's own event, not the web view's;
                         // subscribing here, before the frame's page plays, keeps the first one
                         // from being missed.
                         auto* frameMessage = new FrameMessage(
                             IID_ICoreWebView2FrameWebMessageReceivedEventHandler,
                             [&](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* a) {
                               frames.push_back(Read(a));
                               return S_OK;
                             });
                         EventRegistrationToken frameToken;
                         frame2->add_WebMessageReceived(frameMessage, &frameToken);
                         frameMessage->Release();
                         return S_OK;
                       });
  ASSERT_EQ(webView4->add_FrameCreated(created, &token), S_OK);
  created->Release();

  ASSERT_EQ(m_webView->Navigate(L"http://127.0.0.1:8765/login"), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return top.size() == 1 && frames.size() == 2; }, kTimeoutMs));
  // ads is listed as well: the frame exists before its navigation is refused.
  EXPECT_EQ(frameNames, (std::vector<std::string>{"news", "ads"}));
  EXPECT_EQ(m_frameStarted,
            (std::vector<std::string>{"http://127.0.0.1:9000/news", "http://127.0.0.1:9000/refused"}));
  EXPECT_EQ(top[0].source, "http://127.0.0.1:8765/login");
  EXPECT_EQ(top[0].text, "from top");
  // The JSON form keeps the quotes and escapes, the text form is the decoded string.
  EXPECT_EQ(top[0].json, "\"from top\"");
  EXPECT_EQ(frames[0].source, "http://127.0.0.1:9000/news");
  EXPECT_EQ(frames[0].text, "from \"news\"");
  EXPECT_EQ(frames[0].json, "\"from \\\"news\\\"\"");
  EXPECT_EQ(frames[1].source, "http://127.0.0.1:9000/news");
  EXPECT_EQ(frames[1].json, "{\"n\":1}");
  EXPECT_EQ(frames[1].textResult, E_INVALIDARG) << "a posted object is no string";
  // The log names a frame by its name where the main document is top.
  EXPECT_GE(m_session->FindLine("cancelled ads http://127.0.0.1:9000/refused"), 0);
  for (const std::string& line : m_session->LogLines()) {
    EXPECT_EQ(line.find("never"), std::string::npos) << "the refused frame's page ran: " << line;
  }
  // A new top document destroys the old one's frames.
  ASSERT_EQ(m_webView->Navigate(L"http://127.0.0.1:8765/next"), S_OK);
  // No page line covers this URL, yet the navigation completes.
  ASSERT_GE(WaitForLine("complete top http://127.0.0.1:8765/next"), 0);
  BOOL destroyed = FALSE;
  // kept[0] is the news frame, whose page had loaded.
  ASSERT_EQ(kept[0]->IsDestroyed(&destroyed), S_OK);
  EXPECT_TRUE(destroyed);
}

// What the page asks for that leaves it (a window, a file) goes to the host
// first; the log says what became of it.
TEST_F(StandInWebView2Test, NewWindowsDownloadsAndTitlesReachTheHost) {
  ASSERT_NO_FATAL_FAILURE(
      StartWebView("page http://127.0.0.1:8765/game\n"
                   "new-window http://127.0.0.1:8765/kept\n"
                   "new-window http://127.0.0.1:8765/left\n"
                   "download http://127.0.0.1:8765/file.zip\n"
                   "title \"\u6e38\u620f 2\"\n"));
  std::vector<std::string> windows, titles;
  bool downloaded = false;
  EventRegistrationToken token;
  auto* newWindow = new NewWindow(IID_ICoreWebView2NewWindowRequestedEventHandler,
                                  [&](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                    LPWSTR uri = nullptr;
                                    args->get_Uri(&uri);
                                    windows.push_back(Narrow(Take(uri)));
                                    // The URI was just pushed, so size 1 means the first window:
                                    // it is handled here, while the second is left alone and
                                    // logged as opened.
                                    if (windows.size() == 1) args->put_Handled(TRUE);
                                    return S_OK;
                                  });
  ASSERT_EQ(m_webView->add_NewWindowRequested(newWindow, &token), S_OK);
  newWindow->Release();
  Com<ICoreWebView2_4> webView4;
  ASSERT_EQ(m_webView.As(IID_ICoreWebView2_4, &webView4), S_OK);
  auto* download = new Download(IID_ICoreWebView2DownloadStartingEventHandler,
                                [&](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                  downloaded = true;
                                  return args->put_Cancel(TRUE);
                                });
  ASSERT_EQ(webView4->add_DownloadStarting(download, &token), S_OK);
  download->Release();
  auto* title = new TitleChanged(IID_ICoreWebView2DocumentTitleChangedEventHandler,
                                 [&](ICoreWebView2* sender, IUnknown*) {
                                   LPWSTR text = nullptr;
                                   // The event carries no title, so it is read from the sender.
                                   sender->get_DocumentTitle(&text);
                                   titles.push_back(Narrow(Take(text)));
                                   return S_OK;
                                 });
  ASSERT_EQ(m_webView->add_DocumentTitleChanged(title, &token), S_OK);
  title->Release();

  ASSERT_EQ(m_webView->Navigate(L"http://127.0.0.1:8765/game"), S_OK);
  // The title is the scenario's last step, so once it arrives the windows and the download have
  // been seen.
  ASSERT_TRUE(PumpUntil([&] { return !titles.empty(); }, kTimeoutMs));
  EXPECT_EQ(windows, (std::vector<std::string>{"http://127.0.0.1:8765/kept", "http://127.0.0.1:8765/left"}));
  EXPECT_TRUE(downloaded);
  // U+6E38 is E6 B8 B8 in UTF-8 and U+620F is E6 88 8F. The space also ends the last hex escape,
  // which would otherwise take in the digit 2.
  EXPECT_EQ(titles, std::vector<std::string>{"\xe6\xb8\xb8\xe6\x88\x8f 2"});
  EXPECT_GE(m_session->FindLine("new-window http://127.0.0.1:8765/kept handled"), 0);
  EXPECT_GE(m_session->FindLine("new-window http://127.0.0.1:8765/left opened"), 0);
  EXPECT_GE(m_session->FindLine("download http://127.0.0.1:8765/file.zip cancelled"), 0);
  EXPECT_GE(m_session->FindLine("raise DocumentTitleChanged \"\xe6\xb8\xb8\xe6\x88\x8f 2\""), 0);
}

// The host's settings, scripts, replies and cache clearing, as the log
// records them (scripts on one line, escaped), and their completions.
TEST_F(StandInWebView2Test, TheHostsCallsAreRecorded) {
  ASSERT_NO_FATAL_FAILURE(StartWebView(""));
  Com<ICoreWebView2Settings> settings;
  ASSERT_EQ(m_webView->get_Settings(settings.out()), S_OK);
  EXPECT_EQ(settings->put_AreDevToolsEnabled(FALSE), S_OK);
  EXPECT_EQ(settings->put_AreDefaultContextMenusEnabled(FALSE), S_OK);
  EXPECT_EQ(settings->put_IsZoomControlEnabled(FALSE), S_OK);
  Com<ICoreWebView2Settings3> settings3;
  ASSERT_EQ(settings.As(IID_ICoreWebView2Settings3, &settings3), S_OK);
  EXPECT_EQ(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE), S_OK);
  // Preset to TRUE so that only a getter that really writes FALSE passes.
  BOOL value = TRUE;
  settings3->get_AreBrowserAcceleratorKeysEnabled(&value);
  EXPECT_FALSE(value);

  std::string scriptId, scriptResult;
  auto* added = new ScriptAdded(IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                [&](HRESULT, LPCWSTR id) {
                                  // A string cannot be built from a null pointer, so a null id
                                  // becomes an empty one, which the wait below treats as not yet
                                  // arrived.
                                  scriptId = Narrow(id ? id : L"");
                                  return S_OK;
                                });
  // Quotes, a line break and a backslash are there to be escaped in the log. Scripts added now run
  // in documents created later, so this comes before Navigate, and the commit line then counts
  // scripts=1.
  EXPECT_EQ(m_webView->AddScriptToExecuteOnDocumentCreated(L"window.a = \"x\";\n\\", added), S_OK);
  added->Release();
  auto* executed = new ScriptDone(IID_ICoreWebView2ExecuteScriptCompletedHandler, [&](HRESULT, LPCWSTR json) {
    scriptResult = Narrow(json ? json : L"");
    return S_OK;
  });
  ASSERT_EQ(m_webView->Navigate(L"http://127.0.0.1:8765/game"), S_OK);
  // ExecuteScript and PostWebMessageAsJson are logged with the current document's URL, so the game
  // page has to be committed first.
  ASSERT_GE(WaitForLine("commit top http://127.0.0.1:8765/game scripts=1"), 0);
  EXPECT_EQ(m_webView->ExecuteScript(L"ClientCallJs(\"7\")", executed), S_OK);
  executed->Release();
  EXPECT_EQ(m_webView->PostWebMessageAsJson(L"{\"reply\":\"\u7f51\"}"), S_OK);

  Com<ICoreWebView2_13> webView13;
  ASSERT_EQ(m_webView.As(IID_ICoreWebView2_13, &webView13), S_OK);
  Com<ICoreWebView2Profile> profile;
  ASSERT_EQ(webView13->get_Profile(profile.out()), S_OK);
  Com<ICoreWebView2Profile2> profile2;
  ASSERT_EQ(profile.As(IID_ICoreWebView2Profile2, &profile2), S_OK);
  // A value the completion is not expected to deliver: the wait takes any other as the sign that
  // clearing has finished.
  HRESULT clearResult = E_PENDING;
  auto* cleared = new Cleared(IID_ICoreWebView2ClearBrowsingDataCompletedHandler, [&](HRESULT hr) {
    clearResult = hr;
    return S_OK;
  });
  // 0x100 for the disk cache and 0x40 for cookies make the 0x140 in the log.
  const auto kinds = static_cast<COREWEBVIEW2_BROWSING_DATA_KINDS>(
      COREWEBVIEW2_BROWSING_DATA_KINDS_DISK_CACHE | COREWEBVIEW2_BROWSING_DATA_KINDS_COOKIES);
  EXPECT_EQ(profile2->ClearBrowsingData(kinds, cleared), S_OK);
  cleared->Release();
  // Waits for all three completions together, in whatever order they come.
  ASSERT_TRUE(PumpUntil(
      [&] { return !scriptId.empty() && !scriptResult.empty() && clearResult != E_PENDING; }, kTimeoutMs));
  EXPECT_EQ(scriptId, "1");
  // Results are JSON, so a script without a value gives the text null rather than an empty string.
  EXPECT_EQ(scriptResult, "null");
  EXPECT_EQ(clearResult, S_OK);

  // Here each log line is escaped once more for C++: the added script reads "window.a =
  // \"x\";\n\\" in the log, with \n as two characters. The order of the lines is not checked.
  for (const char* line :
       {"Settings.put_AreDevToolsEnabled 0", "Settings.put_AreDefaultContextMenusEnabled 0",
        "Settings.put_IsZoomControlEnabled 0", "Settings.put_AreBrowserAcceleratorKeysEnabled 0",
        "AddScriptToExecuteOnDocumentCreated \"window.a = \\\"x\\\";\\n\\\\\"",
        "ExecuteScript http://127.0.0.1:8765/game \"ClientCallJs(\\\"7\\\")\"",
        "PostWebMessageAsJson http://127.0.0.1:8765/game \"{\\\"reply\\\":\\\"\xe7\xbd\x91\\\"}\"",
        "Profile.ClearBrowsingData 0x00000140"}) {
    EXPECT_GE(m_session->FindLine(line), 0) << line;
  }
}

// Keys pressed while the web view has the focus go to the host first
// (AcceleratorKeyPressed); what it handles does not reach the page.
TEST_F(StandInWebView2Test, KeysInThePageReachTheHostFirst) {
  ASSERT_NO_FATAL_FAILURE(StartWebView(""));
  std::vector<UINT> keys;
  EventRegistrationToken token;
  auto* key = new Key(IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
                      [&](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
                        COREWEBVIEW2_KEY_EVENT_KIND kind{};
                        UINT vk = 0;
                        args->get_KeyEventKind(&kind);
                        args->get_VirtualKey(&vk);
                        // Only key-down events count, so a key is recorded once however it is
                        // released.
                        if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) return S_OK;
                        keys.push_back(vk);
                        if (vk == VK_F5) args->put_Handled(TRUE);
                        return S_OK;
                      });
  ASSERT_EQ(m_controller->add_AcceleratorKeyPressed(key, &token), S_OK);
  key->Release();
  ASSERT_EQ(m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), S_OK);
  // No real keyboard is involved: the key messages are posted straight to the web view's own
  // window, found by its class under the host's.
  HWND child = FindWindowExW(m_window, nullptr, L"StandInWebView2", nullptr);
  ASSERT_NE(child, nullptr);
  // The last argument, 1, is a repeat count of one.
  PostMessageW(child, WM_KEYDOWN, VK_F5, 1);
  PostMessageW(child, WM_KEYDOWN, 'A', 1);
  ASSERT_TRUE(PumpUntil([&] { return keys.size() == 2; }, kTimeoutMs));
  EXPECT_EQ(keys, (std::vector<UINT>{VK_F5, 'A'}));
  // VK_F5 is 0x74 and 'A' is 0x41. Only F5 was handled, so A went on to the page.
  EXPECT_GE(m_session->FindLine("key 0x00000074 down handled"), 0);
  EXPECT_GE(m_session->FindLine("key 0x00000041 down page"), 0);
}

// A scenario that does not parse plays nothing and says why, once.
TEST_F(StandInWebView2Test, AMalformedScenarioIsReported) {
  ASSERT_NO_FATAL_FAILURE(Start("page http://127.0.0.1:8765/\nmessage unquoted\n"));
  ASSERT_EQ(CreateEnvironment(nullptr), S_OK);
  // The start of the reason is left open by the *; only the tail is compared below.
  const int index = WaitForLine("scenario-error *");
  ASSERT_GE(index, 0);
  const std::string line = m_session->LogLines()[static_cast<size_t>(index)];
  const std::string reason = ": line 2: message takes one \"string\"";
  // Keeps the unsigned subtraction in the next line from wrapping around on a short line.
  ASSERT_GT(line.size(), reason.size());
  EXPECT_EQ(line.substr(line.size() - reason.size()), reason) << line;
}

}  // namespace
}  // namespace webview2_test
