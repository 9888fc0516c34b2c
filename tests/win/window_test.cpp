// Window: attachment at creation, subclassing of foreign windows, default
// processing, lifetime, and the PreTranslateMessage walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_loop_win.h"
#include "platform/window_win.h"
#include "win_test_support.h"

namespace {

// Records the messages it sees (and the HWND it had when each arrived).
class RecordingWindow : public Window {
 public:
  std::vector<UINT> seen;
  // Taken at WM_NCCREATE to show that the object already had its window when this early message
  // came, not just after CreateEx returned.
  HWND hwndAtNcCreate = nullptr;
  // Shared by several windows, so the names in it give the order in which they were asked. Null
  // turns logging off.
  std::vector<std::string>* filterLog = nullptr;
  const char* name = "";
  bool consume = false;

  bool Saw(UINT message) const {
    for (UINT m : seen)
      if (m == message) return true;
    return false;
  }
  // Gives seen.size() for a message that did not arrive, an index past any real one. Check with
  // Saw() first when comparing positions.
  size_t IndexOf(UINT message) const {
    for (size_t i = 0; i < seen.size(); ++i)
      if (seen[i] == message) return i;
    return seen.size();
  }

  BOOL PreTranslateMessage(MSG*) override {
    if (filterLog) filterLog->push_back(name);
    return consume;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before the base class handles it, so messages sent during that handling come later
    // in the list.
    seen.push_back(message);
    if (message == WM_NCCREATE) hwndAtNcCreate = m_hWnd;
    return Window::WindowProc(message, wParam, lParam);
  }
};

HWND MakePlainCheckbox() {
  return CreateWindowExW(0, L"BUTTON", L"plain", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 60, 20, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST(WindowTest, OwnClassObjectSeesCreationMessages) {
  RecordingWindow w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"own", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr));
  ASSERT_TRUE(w.m_hWnd);
  EXPECT_EQ(Window::FromHandle(w.m_hWnd), &w);
  EXPECT_EQ(w.hwndAtNcCreate, w.m_hWnd);
  ASSERT_TRUE(w.Saw(WM_NCCREATE));
  ASSERT_TRUE(w.Saw(WM_CREATE));
  EXPECT_LT(w.IndexOf(WM_NCCREATE), w.IndexOf(WM_CREATE));
  EXPECT_TRUE(w.DestroyWindow());
  EXPECT_EQ(w.m_hWnd, nullptr);
}

// For a system class the default processing has to reach that class's own procedure, and the
// object still has to be attached early enough to see the creation messages.
TEST(WindowTest, SystemClassKeepsItsOwnProcessing) {
  RecordingWindow w;
  ASSERT_TRUE(w.CreateEx(0, L"BUTTON", L"check", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 60, 20, nullptr, nullptr));
  EXPECT_TRUE(w.Saw(WM_NCCREATE));
  EXPECT_TRUE(w.Saw(WM_CREATE));
  w.SendMessage(BM_SETCHECK, BST_CHECKED);
  EXPECT_TRUE(w.Saw(BM_SETCHECK));
  // Only the button class answers this; DefWindowProc would say 0.
  EXPECT_EQ(w.SendMessage(BM_GETCHECK), BST_CHECKED);
}

TEST(WindowTest, AttachAndDetachAForeignControl) {
  HWND hwnd = MakePlainCheckbox();
  ASSERT_TRUE(hwnd);
  // Kept to show that Detach() puts back exactly the procedure that Attach() replaced.
  const LONG_PTR original = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
  EXPECT_EQ(Window::FromHandle(hwnd), nullptr);

  RecordingWindow w;
  ASSERT_TRUE(w.Attach(hwnd));
  EXPECT_EQ(Window::FromHandle(hwnd), &w);
  SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(w.Saw(BM_SETCHECK));
  EXPECT_EQ(SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_CHECKED);

  EXPECT_EQ(w.Detach(), hwnd);
  EXPECT_EQ(Window::FromHandle(hwnd), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), original);
  // Emptied so that a single message still reaching w after Detach() would show.
  w.seen.clear();
  SendMessageW(hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_TRUE(w.seen.empty());
  EXPECT_EQ(SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // w gave the window up, so its destructor will not destroy it.
  DestroyWindow(hwnd);
}

TEST(WindowTest, AttachRefusals) {
  RecordingWindow owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"taken", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  RecordingWindow busy;
  ASSERT_TRUE(busy.CreateEx(0, nullptr, L"busy", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND gone = MakePlainCheckbox();
  DestroyWindow(gone);
  HWND free = MakePlainCheckbox();

  // A null object stands for a fresh one without a window, so that the handle alone is the reason
  // to refuse. The "busy" row turns this round: the handle is fine, but the object already has a
  // window.
  const struct {
    const char* name;
    Window* object;
    HWND hwnd;
  } cases[] = {
      {"null window", nullptr, nullptr},
      {"window with an object", nullptr, owner.m_hWnd},
      {"object with a window", &busy, free},
      {"destroyed window", nullptr, gone},
      {"window of another process", nullptr, GetDesktopWindow()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindow fresh;
    Window* object = c.object ? c.object : &fresh;
    HWND before = object->m_hWnd;
    EXPECT_FALSE(object->Attach(c.hwnd));
    // A refusal must leave the object as it was: still empty for fresh, still on its own window
    // for busy.
    EXPECT_EQ(object->m_hWnd, before);
  }
  EXPECT_EQ(Window::FromHandle(owner.m_hWnd), &owner);
  EXPECT_EQ(Window::FromHandle(free), nullptr);
  DestroyWindow(free);
}

TEST(WindowTest, FromHandleOnlyKnowsOurObjects) {
  HWND plain = MakePlainCheckbox();
  HWND stale = nullptr;
  {
    RecordingWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    stale = w.m_hWnd;
  }
  const struct {
    const char* name;
    HWND hwnd;
  } cases[] = {
      {"null", nullptr}, {"desktop", GetDesktopWindow()}, {"plain control", plain}, {"destroyed", stale}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Window::FromHandle(c.hwnd), nullptr);
  }
  EXPECT_FALSE(IsWindow(stale));  // the object's destructor destroyed it
  DestroyWindow(plain);
}

// Deletes itself after its window is gone, as a window owned by nobody would.
class SelfDeletingWindow : public Window {
 public:
  // Lives in the test and outlives the window object, which can no longer be asked once it has
  // deleted itself. The starting values are the opposite of what the test expects, so a handler
  // that did not run cannot pass.
  struct Outcome {
    bool postNcDestroyRan = false;
    HWND hwndInPostNcDestroy = reinterpret_cast<HWND>(1);
    bool objectFoundInPostNcDestroy = true;
    bool deleted = false;
  };
  explicit SelfDeletingWindow(Outcome* outcome) : m_outcome(outcome) {}
  ~SelfDeletingWindow() override { m_outcome->deleted = true; }
  // A copy of the handle for the lookup in PostNcDestroy(), where m_hWnd is already null.
  HWND created = nullptr;

 protected:
  void PostNcDestroy() override {
    m_outcome->postNcDestroyRan = true;
    m_outcome->hwndInPostNcDestroy = m_hWnd;
    m_outcome->objectFoundInPostNcDestroy = Window::FromHandle(created) != nullptr;
    // Has to be the last statement, and the caller must not touch the object after PostNcDestroy()
    // either.
    delete this;
  }

 private:
  Outcome* m_outcome;
};

TEST(WindowTest, PostNcDestroyRunsLastAndMayDeleteTheObject) {
  SelfDeletingWindow::Outcome outcome;
  auto* w = new SelfDeletingWindow(&outcome);
  ASSERT_TRUE(w->CreateEx(0, nullptr, L"self", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  HWND hwnd = w->m_hWnd;
  w->created = hwnd;
  // Closed from inside its own window procedure (DefWindowProc destroys it).
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  // The object is gone once this holds, so the checks below use outcome and the copied handle, not
  // w.
  ASSERT_TRUE(PumpUntil([&] { return outcome.deleted; }));
  EXPECT_TRUE(outcome.postNcDestroyRan);
  EXPECT_EQ(outcome.hwndInPostNcDestroy, nullptr);
  EXPECT_FALSE(outcome.objectFoundInPostNcDestroy);
  EXPECT_FALSE(IsWindow(hwnd));
}

// Sends itself another message before asking for the default processing of
// the first: Default() must still mean the first.
class NestingWindow : public Window {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETTEXT) {
      // Runs through this same WindowProc and falls to the base class, which makes it the current
      // message for a while. When it returns, WM_SETTEXT has to be current again.
      SendMessage(WM_GETTEXTLENGTH);
      // Takes no arguments, so it depends on the message stored by the framework. If that were
      // still WM_GETTEXTLENGTH, the text would stay "before".
      return Default();
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

TEST(WindowTest, DefaultMeansTheMessageBeingHandled) {
  NestingWindow w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  ASSERT_TRUE(SetWindowTextW(w.m_hWnd, L"after"));
  wchar_t text[16] = L"";
  GetWindowTextW(w.m_hWnd, text, 16);
  EXPECT_STREQ(text, L"after");
}

// Top-level "outer" owns popup "owned" and overlapped "tool", and parents
// child "inner", whose child "leaf" is a plain control without object.
class PreTranslateWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (RecordingWindow* w : {&outer, &inner, &owned, &tool}) w->filterLog = &log;
    outer.name = "outer";
    inner.name = "inner";
    owned.name = "owned";
    tool.name = "tool";
    ASSERT_TRUE(outer.CreateEx(0, nullptr, L"outer", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, L"", WS_CHILD, 0, 0, 100, 100, outer.m_hWnd, ControlId(5)));
    ASSERT_TRUE(owned.CreateEx(0, nullptr, L"owned", WS_POPUP, 0, 0, 50, 50, outer.m_hWnd, nullptr));
    // Owned but neither child nor popup: GetParent would not name its owner.
    ASSERT_TRUE(tool.CreateEx(0, nullptr, L"tool", WS_OVERLAPPED, 0, 0, 50, 50, outer.m_hWnd, nullptr));
    leaf =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, inner.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(leaf);
  }

  // Declared before the windows so that it outlives them, as they hold a pointer to it.
  std::vector<std::string> log;
  RecordingWindow outer, inner, owned, tool;
  HWND leaf = nullptr;

  // Any other name, "outer" included, gives inner.
  HWND Target(const std::string& name) const {
    if (name == "leaf") return leaf;
    if (name == "owned") return owned.m_hWnd;
    if (name == "tool") return tool.m_hWnd;
    return inner.m_hWnd;
  }
};

TEST_F(PreTranslateWalkTest, OffersFromTargetOutwardUntilConsumed) {
  const struct {
    const char* target;
    RecordingWindow* consumer;
    std::vector<std::string> offered;
  } cases[] = {
      {"leaf", nullptr, {"inner", "outer"}}, {"leaf", &inner, {"inner"}},
      {"leaf", &outer, {"inner", "outer"}},  {"owned", nullptr, {"owned", "outer"}},
      {"owned", &owned, {"owned"}},          {"inner", nullptr, {"inner", "outer"}},
      {"tool", nullptr, {"tool", "outer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.consumer ? " consumed by " + std::string(c.consumer->name) : ""));
    log.clear();
    for (RecordingWindow* w : {&outer, &inner, &owned, &tool}) w->consume = (w == c.consumer);
    MSG msg = {Target(c.target), WM_APP + 1, 0, 0, 0, {0, 0}};
    EXPECT_EQ(RoutePreTranslateMessage(&msg), c.consumer != nullptr);
    EXPECT_EQ(log, c.offered);
  }
}

}  // namespace
