// RunApplication: InitInstance decides whether a message loop runs; the
// loop routes through the PreTranslateMessage walk and ends on WM_QUIT; the
// exit code is ExitInstance's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application_win.h"
#include "platform/window_win.h"
#include "win_test_support.h"

namespace {

constexpr UINT WM_TEST_PING = WM_APP + 20;

// Logs the test message at both places it passes, the filter and the window procedure. The filter
// returns FALSE so that the message goes on to be dispatched.
class MainWindow : public Window {
 public:
  std::vector<std::string> log;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_TEST_PING) log.push_back("filtered");
    return FALSE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TEST_PING) {
      log.push_back("dispatched");
      // The ping's wParam becomes the code of WM_QUIT, which is how the loop's end and its exit
      // code are set by whoever posts the ping.
      PostQuitMessage(static_cast<int>(wParam));
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

class TestApp : public Application {
 public:
  BOOL initResult = FALSE;
  int exitOverride = -1;  // -1: the default ExitInstance
  std::vector<std::string> calls;
  MainWindow main;
  HINSTANCE instanceInInit = nullptr;

  BOOL InitInstance() override {
    calls.push_back("InitInstance");
    instanceInInit = m_instance;
    if (!main.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr))
      return FALSE;
    // Posted whether or not a loop will follow, so an empty window log proves that none ran.
    main.PostMessage(WM_TEST_PING, 9);
    return initResult;
  }
  int ExitInstance() override {
    calls.push_back("ExitInstance");
    return exitOverride >= 0 ? exitOverride : Application::ExitInstance();
  }
};

// Without an override the exit code is 9, the ping's wParam, after a loop and 0 without one.
// ExitInstance is expected in every case, also when InitInstance returns FALSE.
TEST(ApplicationTest, RunsTheLoopOnlyWhenInitInstanceSaysSo) {
  const struct {
    const char* name;
    BOOL initResult;
    int exitOverride;
    int exitCode;
    std::vector<std::string> mainLog;
  } cases[] = {
      {"no loop", FALSE, -1, 0, {}},
      {"no loop, own exit code", FALSE, 4, 4, {}},
      {"loop until WM_QUIT", TRUE, -1, 9, {"filtered", "dispatched"}},
      {"loop, own exit code", TRUE, 5, 5, {"filtered", "dispatched"}},
  };
  HINSTANCE self = GetModuleHandleW(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    app.initResult = c.initResult;
    app.exitOverride = c.exitOverride;
    ASSERT_EQ(Application::Current(), &app);
    EXPECT_EQ(RunApplication(self), c.exitCode);
    EXPECT_EQ(app.instanceInInit, self);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"InitInstance", "ExitInstance"}));
    EXPECT_EQ(app.main.log, c.mainLog);
    // Without a loop the ping is still queued when RunApplication returns, so the queue is emptied
    // here, while the window exists and before the next case starts.
    DrainMessages();
  }
  // The last TestApp is gone by now, and Current must not go on pointing at it.
  EXPECT_EQ(Application::Current(), nullptr);
}

}  // namespace
