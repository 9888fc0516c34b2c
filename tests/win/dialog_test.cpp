// Dialog: creation order, the modal loop (result, owner, nesting, WM_QUIT),
// command and key routing, and modeless dialogs. Each modal test drives the
// dialog from inside its own loop with posted messages; a watchdog timer
// ends any dialog that would otherwise hang with kTimedOut.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_win.h"
#include "platform/message_box_win.h"
#include "platform/message_loop_win.h"
#include "test_resources.h"
#include "win_test_support.h"

namespace {

// Unlike the -1 that DoModal gives for a failed creation or a quit, and unlike each result a test
// here expects.
constexpr int kTimedOut = -77;
constexpr int kStillOpen = 77;  // result of the sentinel that follows a key
constexpr UINT_PTR kWatchdog = 99;
constexpr UINT WM_TEST_STEP = WM_APP + 10;      // runs `step`
constexpr UINT WM_TEST_SENTINEL = WM_APP + 11;  // ends with kStillOpen

// The messages whose way through the filters is under test. Filters record
// and consume only these, so that the sentinel and the watchdog always get
// through.
bool IsProbe(const MSG* msg) {
  // The letter is neither Enter nor Esc, so a key probe closes nothing and the sentinel behind it
  // ends the dialog.
  return msg->message == WM_TEST_STEP || (msg->message == WM_KEYDOWN && msg->wParam == 'A');
}

// A child control of a dialog, attached to record what reaches it.
class ControlSpy : public Window {
 public:
  // Borrowed from the test. Null turns the filter and the dispatch entry off, while `keys` is
  // filled either way.
  std::vector<std::string>* log = nullptr;
  bool consume = false;
  std::vector<MSG> keys;  // WM_KEYDOWN dispatched to it

  BOOL PreTranslateMessage(MSG* msg) override {
    if (!log || !IsProbe(msg)) return FALSE;
    log->push_back("control");
    return consume;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Runs when a message is dispatched, after the filters have let it pass, so an entry here
    // proves delivery. The base call below still lets the control act on it.
    if (message == WM_KEYDOWN) keys.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
    if (message == WM_TEST_STEP && log) log->push_back("control dispatched");
    return Window::WindowProc(message, wParam, lParam);
  }
};

// An owner window with a recording filter.
class OwnerWindow : public Window {
 public:
  std::vector<std::string>* log = nullptr;
  bool consume = false;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (!log || !IsProbe(msg)) return FALSE;
    log->push_back("owner");
    return consume;
  }
};

class TestDialog : public Dialog {
 public:
  using Dialog::Dialog;

  std::vector<std::string> log;
  int createResult = 0;
  BOOL initResult = TRUE;
  bool keepOpenOnOk = false;     // OnOK/OnCancel only record
  bool passEnterAndEsc = false;  // filter skips the default key processing
  bool consumeInFilter = false;
  std::vector<std::string>* filterLog = nullptr;
  std::function<void(TestDialog&)> init;  // at the end of OnInitDialog
  std::function<void(TestDialog&)> step;  // on WM_TEST_STEP
  HWND focusAtFirstStep = nullptr;

  // Posted, not sent: the step runs when the loop fetches it, after OnInitDialog has returned and
  // the initial focus is settled.
  void PostStep() { PostMessage(WM_TEST_STEP); }

  BOOL PreTranslateMessage(MSG* msg) override {
    if (filterLog && IsProbe(msg)) {
      filterLog->push_back("dialog");
      if (consumeInFilter) return TRUE;
    }
    if (passEnterAndEsc && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
      return FALSE;
    return Dialog::PreTranslateMessage(msg);
  }

  void OnOK() override {
    log.push_back("OnOK");
    // The base call is what ends the dialog; without it the dialog stays open until the sentinel
    // or the watchdog.
    if (!keepOpenOnOk) Dialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("OnCancel");
    if (!keepOpenOnOk) Dialog::OnCancel();
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCCREATE:
        // Expected as the first entry, which requires the object to receive its window's messages
        // while the window is still being created.
        log.push_back("WM_NCCREATE");
        break;
      case WM_TIMER:
        // Timers with another id go on to the base class.
        if (wParam == kWatchdog) {
          EndDialog(kTimedOut);
          return 0;
        }
        break;
      case WM_TEST_STEP:
        // Only the first step records the focus, so whatever a later step does cannot change the
        // answer.
        if (!focusAtFirstStep) focusAtFirstStep = GetFocus();
        if (step) step(*this);
        return 0;
      case WM_TEST_SENTINEL:
        EndDialog(kStillOpen);
        return 0;
      default:
        break;
    }
    return Dialog::WindowProc(message, wParam, lParam);
  }

  int OnCreate(CREATESTRUCTW* cs) override {
    // The OK button stands for all controls: it must be missing here and present in OnInitDialog,
    // and in each place the unexpected state changes the entry's text.
    log.push_back(GetDlgItem(IDOK) ? "OnCreate with controls" : "OnCreate");
    int result = Dialog::OnCreate(cs);
    return createResult ? createResult : result;
  }

  BOOL OnInitDialog() override {
    log.push_back(GetDlgItem(IDOK) ? "OnInitDialog" : "OnInitDialog without controls");
    // Started before `init` runs, so a callback that posts nothing still leaves the dialog with an
    // end after five seconds.
    SetTimer(m_hWnd, kWatchdog, 5000, nullptr);
    if (init) init(*this);
    return initResult;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDC_TEST_OTHER) {
      log.push_back(reinterpret_cast<HWND>(lParam) == GetDlgItem(IDC_TEST_OTHER) ? "OnCommand Other"
                                                                                 : "OnCommand ?");
      EndDialog(IDC_TEST_OTHER);
      return TRUE;
    }
    return FALSE;
  }
};

class DialogTest : public ::testing::Test {
 protected:
  // All tests share one thread and its message queue; a message left over from one could otherwise
  // end a dialog of the next.
  void TearDown() override { DrainMessages(); }
};

TEST_F(DialogTest, CreateComesBeforeInitDialog) {
  TestDialog dlg(IDD_TEST_BASIC);
  HWND during = nullptr;
  dlg.init = [&](TestDialog& d) {
    // Kept apart because m_hWnd is null once DoModal returns, and the test also wants to know that
    // the window itself is gone. The dialog ends inside OnInitDialog, before its loop has handled
    // anything, and the 5 must still come out.
    during = d.m_hWnd;
    d.EndDialog(5);
  };
  EXPECT_EQ(dlg.DoModal(), 5);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"WM_NCCREATE", "OnCreate", "OnInitDialog"}));
  EXPECT_FALSE(IsWindow(during));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, FailedCreateEndsBeforeInitDialog) {
  TestDialog dlg(IDD_TEST_BASIC);
  // A -1 in answer to WM_CREATE makes Windows give up the creation. OnInitDialog never runs, so
  // there is neither a watchdog nor a step, and DoModal has to return by itself.
  dlg.createResult = -1;
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"WM_NCCREATE", "OnCreate"}));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, MissingTemplateFails) {
  TestDialog dlg(4242);
  EXPECT_EQ(dlg.DoModal(), -1);
  // Not even WM_NCCREATE is logged: without a template the attempt fails before this object sees a
  // window message.
  EXPECT_TRUE(dlg.log.empty());
}

TEST_F(DialogTest, ModalResultAndOwner) {
  OwnerWindow owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr));
  for (bool withOwner : {true, false}) {
    for (int value : {IDOK, IDCANCEL, 0, 42}) {
      SCOPED_TRACE(std::to_string(value) + (withOwner ? " owned" : " unowned"));
      TestDialog dlg(IDD_TEST_BASIC, withOwner ? &owner : nullptr);
      BOOL ownerEnabledInside = -1;
      HWND ownerInside = reinterpret_cast<HWND>(1);
      dlg.init = [](TestDialog& d) { d.PostStep(); };
      dlg.step = [&](TestDialog& d) {
        ownerEnabledInside = IsWindowEnabled(owner.m_hWnd);
        ownerInside = GetWindow(d.m_hWnd, GW_OWNER);
        EXPECT_TRUE(IsWindowVisible(d.m_hWnd));
        d.EndDialog(value);
      };
      EXPECT_EQ(dlg.DoModal(), value);
      EXPECT_EQ(ownerInside, withOwner ? owner.m_hWnd : nullptr);
      EXPECT_EQ(ownerEnabledInside, withOwner ? FALSE : TRUE);
      EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
      // Enabled before the dialog went, so activation came back to it.
      if (withOwner) {
        EXPECT_EQ(GetActiveWindow(), owner.m_hWnd);
      }
    }
  }
}

TEST_F(DialogTest, InitDialogResultDecidesTheFocus) {
  const struct {
    BOOL initResult;
    int focusedId;
  } cases[] = {{TRUE, IDC_TEST_EDIT}, {FALSE, IDC_TEST_OTHER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initResult);
    TestDialog dlg(IDD_TEST_BASIC);
    dlg.initResult = c.initResult;
    dlg.init = [](TestDialog& d) {
      SetFocus(d.GetDlgItem(IDC_TEST_OTHER));
      d.PostStep();
    };
    int focusedId = 0;
    dlg.step = [&](TestDialog& d) {
      // Turned into an id while the dialog is open, since the handle is no longer valid after the
      // control is destroyed.
      focusedId = GetDlgCtrlID(d.focusAtFirstStep);
      d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(focusedId, c.focusedId);
  }
}

TEST_F(DialogTest, ButtonCommandReachesOnCommand) {
  TestDialog dlg(IDD_TEST_BASIC);
  // The posted click is handled in the loop. The button then sends its WM_COMMAND to the dialog,
  // where OnCommand ends it with the button's id.
  dlg.init = [](TestDialog& d) { PostMessageW(d.GetDlgItem(IDC_TEST_OTHER), BM_CLICK, 0, 0); };
  EXPECT_EQ(dlg.DoModal(), IDC_TEST_OTHER);
  EXPECT_EQ(dlg.log.back(), "OnCommand Other");
}

enum class Variant { Default, KeepOpen, PassKeys };

struct KeyCase {
  const char* name;
  UINT message;  // WM_KEYDOWN or WM_CLOSE
  WPARAM key;
  int targetId;  // control the key is posted to; 0: the dialog
  // KeepOpen makes OnOK and OnCancel record only; PassKeys makes the filter leave Enter and Esc to
  // the control.
  Variant variant;
  int result;
  const char* handler;  // "" when neither OnOK nor OnCancel must run
  bool targetGetsKey;
};

const KeyCase kKeyCases[] = {
    {"Enter in edit", WM_KEYDOWN, VK_RETURN, IDC_TEST_EDIT, Variant::Default, IDOK, "OnOK", false},
    {"Enter on button", WM_KEYDOWN, VK_RETURN, IDC_TEST_OTHER, Variant::Default, IDOK, "OnOK", false},
    {"Esc in edit", WM_KEYDOWN, VK_ESCAPE, IDC_TEST_EDIT, Variant::Default, IDCANCEL, "OnCancel", false},
    {"WM_CLOSE", WM_CLOSE, 0, 0, Variant::Default, IDCANCEL, "OnCancel", false},
    {"Enter, OnOK keeps open", WM_KEYDOWN, VK_RETURN, IDC_TEST_EDIT, Variant::KeepOpen, kStillOpen, "OnOK",
     false},
    {"Esc, OnCancel keeps open", WM_KEYDOWN, VK_ESCAPE, IDC_TEST_EDIT, Variant::KeepOpen, kStillOpen,
     "OnCancel", false},
    {"WM_CLOSE, OnCancel keeps open", WM_CLOSE, 0, 0, Variant::KeepOpen, kStillOpen, "OnCancel", false},
    {"Enter passed on by the filter", WM_KEYDOWN, VK_RETURN, IDC_TEST_OTHER, Variant::PassKeys, kStillOpen,
     "", true},
    {"Esc passed on by the filter", WM_KEYDOWN, VK_ESCAPE, IDC_TEST_OTHER, Variant::PassKeys, kStillOpen, "",
     true},
};

TEST_F(DialogTest, EnterEscAndClose) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    TestDialog dlg(IDD_TEST_BASIC);
    dlg.keepOpenOnOk = c.variant == Variant::KeepOpen;
    dlg.passEnterAndEsc = c.variant == Variant::PassKeys;
    ControlSpy spy;
    dlg.init = [&](TestDialog& d) {
      HWND target = c.targetId ? d.GetDlgItem(c.targetId) : d.m_hWnd;
      // Only a control gets the spy; the dialog's window already belongs to `dlg`.
      if (c.targetId) spy.Attach(target);
      PostMessageW(target, c.message, c.key, 1);
      // Posted messages are fetched in order, so the key or WM_CLOSE has been dealt with before
      // the sentinel can end the dialog.
      d.PostMessage(WM_TEST_SENTINEL);
    };
    EXPECT_EQ(dlg.DoModal(), c.result);
    std::vector<std::string> handlers;
    for (const std::string& entry : dlg.log)
      if (entry == "OnOK" || entry == "OnCancel") handlers.push_back(entry);
    // Whole lists are compared, so a handler that ran twice fails as surely as one that did not
    // run.
    EXPECT_EQ(handlers, *c.handler ? std::vector<std::string>{c.handler} : std::vector<std::string>{});
    const bool gotKey = !spy.keys.empty() && spy.keys[0].wParam == c.key;
    EXPECT_EQ(gotKey, c.targetGetsKey);
  }
}

TEST_F(DialogTest, PreTranslateOrderAndConsumption) {
  std::vector<std::string> log;
  OwnerWindow owner;
  owner.log = &log;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr));

  enum Consumer { None, Control, DialogItself, Owner };
  const struct {
    const char* name;
    UINT message;
    Consumer consumer;
    std::vector<std::string> expected;
  } cases[] = {
      {"nobody consumes", WM_TEST_STEP, None, {"control", "dialog", "owner", "control dispatched"}},
      {"control consumes", WM_TEST_STEP, Control, {"control"}},
      {"dialog consumes", WM_TEST_STEP, DialogItself, {"control", "dialog"}},
      {"owner consumes", WM_TEST_STEP, Owner, {"control", "dialog", "owner"}},
      // Keys inside a dialog are the dialog's (its default key processing
      // dispatches them): the owner is not asked.
      {"key, nobody consumes", WM_KEYDOWN, None, {"control", "dialog"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    owner.consume = c.consumer == Owner;
    TestDialog dlg(IDD_TEST_BASIC, &owner);
    ControlSpy spy;
    dlg.init = [&](TestDialog& d) {
      spy.Attach(d.GetDlgItem(IDC_TEST_OTHER));
      spy.log = &log;
      spy.consume = c.consumer == Control;
      d.filterLog = &log;
      d.consumeInFilter = c.consumer == DialogItself;
      PostMessageW(spy.m_hWnd, c.message, 'A', 1);
      d.PostMessage(WM_TEST_SENTINEL);
    };
    EXPECT_EQ(dlg.DoModal(), kStillOpen);
    EXPECT_EQ(log, c.expected);
    if (c.message == WM_KEYDOWN) {
      EXPECT_EQ(spy.keys.size(), 1u);
    }
  }
}

TEST_F(DialogTest, NestedModalRuns) {
  TestDialog outer(IDD_TEST_BASIC);
  INT_PTR innerResult = 0;
  BOOL outerEnabledInInner = -1;
  BOOL outerEnabledAfter = -1;
  int boxResult = 0;
  outer.init = [](TestDialog& d) { d.PostStep(); };
  // Three modal levels run inside one another: this step blocks in the inner DoModal, whose own
  // step blocks in the message box.
  outer.step = [&](TestDialog& o) {
    TestDialog inner(IDD_TEST_BASIC, &o);
    inner.init = [](TestDialog& d) { d.PostStep(); };
    inner.step = [&](TestDialog& i) {
      outerEnabledInInner = IsWindowEnabled(o.m_hWnd);
      // Has to exist before the box opens, because ShowMessageBox does not return until the box is
      // answered.
      MessageBoxAnswerer answerer(IDOK);
      boxResult = ShowMessageBox(i.m_hWnd, "nested", "box", MB_OKCANCEL);
      i.EndDialog(7);
    };
    innerResult = inner.DoModal();
    // Read before EndDialog, while the outer window still exists to be asked.
    outerEnabledAfter = IsWindowEnabled(o.m_hWnd);
    o.EndDialog(8);
  };
  EXPECT_EQ(outer.DoModal(), 8);
  EXPECT_EQ(innerResult, 7);
  EXPECT_EQ(boxResult, IDOK);
  EXPECT_EQ(outerEnabledInInner, FALSE);
  EXPECT_EQ(outerEnabledAfter, TRUE);
}

TEST_F(DialogTest, QuitEndsEveryLoopAndStaysQueued) {
  TestDialog outer(IDD_TEST_BASIC);
  INT_PTR innerResult = 0;
  outer.init = [](TestDialog& d) { d.PostStep(); };
  outer.step = [&](TestDialog& o) {
    TestDialog inner(IDD_TEST_BASIC, &o);
    // The quit arrives while the inner loop is the running one. The outer step then returns
    // without calling EndDialog, so only the same quit, still pending, can end the outer dialog
    // with -1.
    inner.init = [](TestDialog&) { PostQuitMessage(3); };
    innerResult = inner.DoModal();
  };
  EXPECT_EQ(outer.DoModal(), -1);
  EXPECT_EQ(innerResult, -1);
  MSG msg;
  // The quit and its exit code 3 must remain for the loop outside the dialogs. Removing it here
  // also keeps it from ending dialogs in later tests.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

class ModelessDialog : public TestDialog {
 public:
  using TestDialog::TestDialog;
  bool postNcDestroyRan = false;

 protected:
  // Only records: the dialog object is a local of the test, which reads it after the window is
  // gone.
  void PostNcDestroy() override { postNcDestroyRan = true; }
};

TEST_F(DialogTest, ModelessEndsByDestruction) {
  const struct {
    const char* name;
    UINT message;
    WPARAM key;
    const char* handler;
  } cases[] = {
      {"Enter", WM_KEYDOWN, VK_RETURN, "OnOK"},
      {"Esc", WM_KEYDOWN, VK_ESCAPE, "OnCancel"},
      {"WM_CLOSE", WM_CLOSE, 0, "OnCancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelessDialog dlg(IDD_TEST_MODELESS);
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.IsModal());
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    // Keys go to the edit control, where typing would put them, so the dialog's filter has to
    // catch them on the way; WM_CLOSE goes to the window itself.
    HWND target = c.message == WM_CLOSE ? dlg.m_hWnd : dlg.GetDlgItem(IDC_TEST_EDIT);
    PostMessageW(target, c.message, c.key, 1);
    // A modeless dialog has no loop of its own, so the test pumps until destruction has run to its
    // last step.
    EXPECT_TRUE(PumpUntil([&] { return dlg.postNcDestroyRan; }));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // The handler's entry comes last because the destruction that follows it logs nothing.
    EXPECT_EQ(dlg.log.back(), c.handler);
  }
}

}  // namespace
