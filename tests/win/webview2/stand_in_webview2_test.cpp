// The stand-in WebView2 runtime behind Microsoft's real loader: the loader
// (the SDK's WebView2Loader.dll, loaded by full path) finds it through
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, makes the environment, and a host's
// controller lives in a window of its own under the host's window.
#include "webview2_fixture.h"

namespace webview2_test {
namespace {

// The loader reads the version resource, calls the export with the caller's
// folder and options, and completes later, from the message loop.
TEST_F(StandInWebView2Test, TheRealLoaderFindsTheStandInAndCompletesLater) {
  ASSERT_NO_FATAL_FAILURE(Start(""));
  std::wstring version;
  ASSERT_EQ(m_loader->Version(&version), S_OK);
  EXPECT_EQ(Narrow(version), "138.0.3351.0");

  webview2_test::Options options(L"--disable-features=msSmartScreenProtection");
  bool completedInCall = true;
  ASSERT_EQ(CreateEnvironment(&options, &completedInCall), S_OK);
  EXPECT_FALSE(completedInCall) << "the environment must complete from the message loop";
  ASSERT_TRUE(m_environment);
  std::string folder;  // as the log quotes it
  for (const char c : UserDataFolder()) folder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_GE(WaitForLine("CreateWebViewEnvironmentWithOptionsInternal 1 1 \"" + folder +
                        "\" arguments=\"--disable-features=msSmartScreenProtection\" language=\"zh-CN\" "
                        "target=\"1.0.3719.77\""),
            0);
  EXPECT_NE(GetFileAttributesW(Widen(UserDataFolder()).c_str()), INVALID_FILE_ATTRIBUTES)
      << "the user-data folder is made with its parents";
  LPWSTR text = nullptr;
  ASSERT_EQ(m_environment->get_BrowserVersionString(&text), S_OK);
  EXPECT_EQ(Narrow(Take(text)), "138.0.3351.0");
}

// The controller's window is a plain child of the host's window that follows
// bounds and visibility; once closed, the web view refuses calls.
TEST_F(StandInWebView2Test, ControllerWindowFollowsTheHostAndCloses) {
  ASSERT_NO_FATAL_FAILURE(StartWebView(""));
  HWND child = FindWindowExW(m_window, nullptr, L"StandInWebView2", nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_LAYERED, 0);

  ASSERT_EQ(m_controller->put_Bounds(RECT{10, 20, 310, 220}), S_OK);
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  ASSERT_EQ(m_controller->put_IsVisible(FALSE), S_OK);
  EXPECT_FALSE(IsWindowVisible(child));
  Com<ICoreWebView2Controller2> controller2;
  ASSERT_EQ(m_controller.As(IID_ICoreWebView2Controller2, &controller2), S_OK);
  EXPECT_EQ(controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{128, 0, 0, 0}), E_INVALIDARG)
      << "alpha is 0 or 255 only";
  EXPECT_EQ(controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0}), S_OK);

  // An event the stand-in never raises still takes its handler.
  auto* focus = new Handler<ICoreWebView2FocusChangedEventHandler, ICoreWebView2Controller*, IUnknown*>(
      IID_ICoreWebView2FocusChangedEventHandler, [](ICoreWebView2Controller*, IUnknown*) { return S_OK; });
  EventRegistrationToken token{};
  EXPECT_EQ(m_controller->add_GotFocus(focus, &token), S_OK);
  focus->Release();
  EXPECT_EQ(m_controller->remove_GotFocus(token), S_OK);

  ASSERT_EQ(m_controller->Close(), S_OK);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(m_webView->Navigate(L"http://127.0.0.1/late"), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  EXPECT_GE(WaitForLine("Controller.put_Bounds 10,20,310,220"), 0);
  EXPECT_GE(WaitForLine("Controller.put_DefaultBackgroundColor 0,0,0,0"), 0);
  EXPECT_GE(WaitForLine("Controller.add_GotFocus (never raised)"), 0);
  EXPECT_GE(WaitForLine("Controller.Close"), 0);
}

// The session sets the variables for the programs started from here and
// puts the earlier values back when it ends.
TEST(StandInWebView2Session, SetsTheVariablesAndPutsThemBack) {
  SetEnvironmentVariableW(L"STAND_IN_WEBVIEW2_LOG", L"C:\\earlier.log");
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const auto value = [](const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return n == 0 ? std::string("(unset)") : Narrow(std::wstring(buffer, n));
  };
  const std::string dir =
      Narrow(temp) + "stand_in_webview2_variables_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryW(Widen(dir).c_str(), nullptr);
  {
    StandInWebView2Session session(dir, "page http://127.0.0.1/\n");
    ASSERT_TRUE(session.Ready());
    EXPECT_EQ(value(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"), Narrow(StandInWebView2Session::RuntimeFolder()));
    EXPECT_EQ(value(L"STAND_IN_WEBVIEW2_LOG"), session.LogPath());
    const std::wstring dll =
        StandInWebView2Session::RuntimeFolder() + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    EXPECT_NE(GetFileAttributesW(dll.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(dll);
  }
  EXPECT_EQ(value(L"STAND_IN_WEBVIEW2_LOG"), "C:\\earlier.log");
  EXPECT_EQ(value(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"), "(unset)");
  SetEnvironmentVariableW(L"STAND_IN_WEBVIEW2_LOG", nullptr);
  RemoveTree(Widen(dir));
}

// A host that releases its controller without closing it: the window goes
// and the web view lets go of the host's handlers (which may hold the host).
TEST_F(StandInWebView2Test, AReleasedControllerLetsGoOfTheHostsHandlers) {
  ASSERT_NO_FATAL_FAILURE(StartWebView(""));
  auto held = std::make_shared<int>(0);
  auto* starting =
      new Starting(IID_ICoreWebView2NavigationStartingEventHandler,
                   [held](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) { return S_OK; });
  EventRegistrationToken token;
  ASSERT_EQ(m_webView->add_NavigationStarting(starting, &token), S_OK);
  starting->Release();
  ASSERT_EQ(held.use_count(), 2);
  ICoreWebView2* webView = m_webView.get();
  webView->AddRef();
  m_webView.out();
  m_controller.out();  // the last reference to the controller
  EXPECT_EQ(FindWindowExW(m_window, nullptr, L"StandInWebView2", nullptr), nullptr);
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(webView->Navigate(L"http://127.0.0.1/late"), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  webView->Release();
}

// A program started while the session is up finds the stand-in through the
// variables it inherits, and writes to the same log: a launcher.exe started
// by an end-to-end test does the same.
TEST(StandInWebView2Session, ProgramsStartedFromHereFindTheStandIn) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string dir = Narrow(temp) + "stand_in_webview2_child_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryW(Widen(dir).c_str(), nullptr);
  StandInWebView2Session session(dir, "");
  ASSERT_TRUE(session.Ready());
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --create-environment";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(code, 0u);
  EXPECT_GE(session.FindLine("CreateWebViewEnvironmentWithOptionsInternal 1 1 *"), 0);
  EXPECT_GE(session.FindLine("environment-created"), 0);
  if (!HasFailure()) RemoveTree(Widen(dir));
}

}  // namespace
}  // namespace webview2_test
