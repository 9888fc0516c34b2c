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

}  // namespace
}  // namespace webview2_test
