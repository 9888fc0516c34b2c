// CWebBrowser / CWebBrowserEx on the stand-in control: hosting as a child
// window, events by control id, keys, calls by dispatch id, teardown and
// leaks.
#include <gtest/gtest.h>

#include <exdispid.h>
#include <mshtml.h>

#include <algorithm>
#include <memory>

#include "browser/page_script_win.h"
#include "browser/web_browser_win.h"
#include "browser_test_support.h"
#include "win_test_support.h"

namespace {

constexpr RECT kArea = {10, 10, 310, 210};

HWND ViewOf(const CWebBrowser& browser) {
  return FindWindowExW(browser.m_hWnd, nullptr, L"StandInBrowser", nullptr);
}

SIZE ClientSize(HWND hwnd) {
  RECT rect = {};
  GetClientRect(hwnd, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  ComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ua.addressof()));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ub.addressof()));
  return ua && ua.get() == ub.get();
}

class BrowserHostTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dialog.Create()); }
  void TearDown() override {
    dialog.DestroyWindow();
    DrainMessages();
  }

  std::unique_ptr<CWebBrowserEx> CreateBrowser(UINT id = kMappedId, RECT rect = kArea) {
    auto browser = std::make_unique<CWebBrowserEx>();
    if (!browser->Create("", WS_CHILD | WS_VISIBLE, rect, &dialog, id)) return nullptr;
    return browser;
  }

  // Before the dialog: the stand-in reads these when a control is created,
  // and they must outlive every control of the test.
  StandInFiles files;
  HostDialog dialog;
};

TEST_F(BrowserHostTest, HostsTheControlAsAChildWindowThatFollowsItsSize) {
  auto browser = CreateBrowser();
  ASSERT_TRUE(browser);
  EXPECT_EQ(GetDlgItem(dialog.m_hWnd, kMappedId), browser->m_hWnd);
  EXPECT_TRUE(files.Has("activate"));

  const HWND view = ViewOf(*browser);
  ASSERT_NE(view, nullptr) << "the control is not in-place active inside the window";
  EXPECT_EQ(ClientSize(view).cx, 300);
  EXPECT_EQ(ClientSize(view).cy, 200);

  browser->MoveWindow(0, 0, 240, 120);
  EXPECT_EQ(ClientSize(view).cx, 240);
  EXPECT_EQ(ClientSize(view).cy, 120);
}

TEST_F(BrowserHostTest, FailedCreationLeavesNothingBehind) {
  const size_t windowsBefore = MeasureResources().windows;
  CWebBrowserEx orphan;
  EXPECT_FALSE(orphan.Create("", WS_CHILD, kArea, nullptr, kMappedId));

  // A class nobody serves: the window made for it must go again.
  const CLSID kNoSuchClass = {0x6b1c5a80, 0x1f2e, 0x4d3c, {0x9a, 0x8b, 0x7c, 0x6d, 0x5e, 0x4f, 0x3a, 0x2b}};
  ActiveXWindow window;
  EXPECT_FALSE(window.CreateControl(kNoSuchClass, L"", WS_CHILD, kArea, &dialog, kMappedId, nullptr));
  EXPECT_EQ(window.m_hWnd, nullptr);
  EXPECT_EQ(GetDlgItem(dialog.m_hWnd, kMappedId), nullptr);
  EXPECT_EQ(MeasureResources().windows, windowsBefore);

  // Without a control every call reports it and does nothing.
  EXPECT_EQ(orphan.Navigate("about:blank"), OLE_E_BLANK);
  EXPECT_EQ(orphan.SetSilent(TRUE), OLE_E_BLANK);
  EXPECT_FALSE(orphan.GetDocument());
  EXPECT_FALSE(orphan.AttachUIController(FALSE));
}

// The sink map names control 150 only: a second browser's events, and the
// NavigateComplete2 of the first, never reach the dialog.
TEST_F(BrowserHostTest, EventsReachTheDialogOnlyForTheMappedControlId) {
  files.SetScenario(
      "page http://a.test/\n"
      "frame left http://a.test/left\n"
      "page http://b.test/\n");
  auto mapped = CreateBrowser(kMappedId, RECT{0, 0, 150, 100});
  auto unmapped = CreateBrowser(kUnmappedId, RECT{150, 0, 300, 100});
  ASSERT_TRUE(mapped && unmapped);
  ASSERT_EQ(unmapped->Navigate("http://b.test/"), S_OK);
  ASSERT_EQ(mapped->Navigate("http://a.test/"), S_OK);
  ASSERT_TRUE(files.WaitFor("complete top http://b.test/"));
  ASSERT_TRUE(files.WaitFor("complete top http://a.test/"));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"BeforeNavigate2", "http://a.test/"},
      {"BeforeNavigate2", "http://a.test/left"},
      {"DocumentComplete", "http://a.test/left"},
      {"DocumentComplete", "http://a.test/"}};
  ASSERT_EQ(dialog.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dialog.events[i].name, expected[i].first) << i;
    EXPECT_EQ(dialog.events[i].url, expected[i].second) << i;
  }
  // pDisp is the control for the page, the frame's own browser for the frame.
  EXPECT_TRUE(SameObject(dialog.events[0].pDisp, mapped->GetControlUnknown()));
  EXPECT_TRUE(SameObject(dialog.events[3].pDisp, mapped->GetControlUnknown()));
  EXPECT_FALSE(SameObject(dialog.events[1].pDisp, mapped->GetControlUnknown()));
  EXPECT_TRUE(SameObject(dialog.events[1].pDisp, dialog.events[2].pDisp));
}

// The Cancel out-parameter is the control's own: setting it stops the page.
TEST_F(BrowserHostTest, CancelInBeforeNavigate2StopsTheNavigation) {
  auto browser = CreateBrowser();
  ASSERT_TRUE(browser);
  dialog.cancelUrl = "http://stop.test/";
  browser->Navigate("http://stop.test/");
  browser->Navigate("http://go.test/");
  ASSERT_TRUE(files.WaitFor("complete top http://go.test/"));
  EXPECT_TRUE(files.Has("cancelled top http://stop.test/"));
  EXPECT_FALSE(files.Has("complete top http://stop.test/"));
  ASSERT_EQ(dialog.events.size(), 3u);
  EXPECT_EQ(dialog.events[0].url, "http://stop.test/");
  EXPECT_EQ(dialog.events[1].url, "http://go.test/");
  EXPECT_EQ(dialog.events[2].name, "DocumentComplete");
}

// Keys aimed at the control's window reach its in-place active object in
// the dialog's default key processing: after the dialog's own filter, before
// dispatch. A key the control takes is not dispatched; a key the dialog's
// filter consumes never reaches the control at all.
TEST_F(BrowserHostTest, KeysReachTheControlAfterTheDialogsFilter) {
  struct KeyCase {
    bool dialogDropsFunctionKeys;
    WPARAM key;
    const char* accelerator;  // null: the control is not asked
    bool dispatched;
  };
  const KeyCase cases[] = {{false, VK_F5, "accelerator 0x00000074 taken", false},
                           {false, 'A', "accelerator 0x00000041 passed", true},
                           {true, VK_F5, nullptr, false}};
  auto browser = CreateBrowser();
  ASSERT_TRUE(browser);
  const HWND view = ViewOf(*browser);
  ASSERT_NE(view, nullptr);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    StandInFiles caseLog;  // the control's log from here on, for this case
    dialog.dropFunctionKeys = c.dialogDropsFunctionKeys;
    PostMessageW(view, WM_KEYDOWN, c.key, 1);
    // A key nobody takes, after it: once it arrives, the first is done.
    PostMessageW(view, WM_KEYDOWN, 'Z', 1);
    ASSERT_TRUE(caseLog.WaitFor("keydown 0x0000005a"));
    char keydown[32];
    snprintf(keydown, sizeof(keydown), "keydown 0x%08x", static_cast<unsigned>(c.key));
    char asked[32];
    snprintf(asked, sizeof(asked), "accelerator 0x%08x", static_cast<unsigned>(c.key));
    const std::vector<std::string> lines = caseLog.Lines();
    const bool wasAsked =
        std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(asked, 0) == 0; });
    EXPECT_EQ(wasAsked, c.accelerator != nullptr);
    if (c.accelerator) {
      EXPECT_TRUE(caseLog.Has(c.accelerator));
    }
    EXPECT_EQ(caseLog.Has(keydown), c.dispatched);
  }
}

TEST_F(BrowserHostTest, PropertiesAndMethodsGoByDispatchId) {
  files.SetScenario("page http://p.test/\n");
  auto browser = CreateBrowser();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->SetSilent(TRUE), S_OK);
  EXPECT_TRUE(files.Has("silent top true"));
  ComPtr<IWebBrowser2> control;
  ASSERT_EQ(browser->GetControlUnknown()->QueryInterface(IID_IWebBrowser2,
                                                         reinterpret_cast<void**>(control.addressof())),
            S_OK);
  VARIANT_BOOL silent = VARIANT_FALSE;
  control->get_Silent(&silent);
  EXPECT_EQ(silent, VARIANT_TRUE);

  ASSERT_EQ(browser->Navigate("http://p.test/"), S_OK);
  ASSERT_TRUE(files.WaitFor("complete top http://p.test/"));
  ComPtr<IDispatch> document = browser->GetDocument();
  ComPtr<IHTMLDocument2> html;
  ASSERT_EQ(document.As(IID_IHTMLDocument2, &html), S_OK);
  BSTR url = nullptr;
  ASSERT_EQ(html->get_URL(&url), S_OK);
  EXPECT_STREQ(url, L"http://p.test/");
  SysFreeString(url);

  // A failure of the control comes back as a result, not as an exception.
  VARIANT result;
  EXPECT_EQ(browser->InvokeHelper(4242, DISPATCH_METHOD, VT_EMPTY, &result, nullptr, 0),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(V_VT(&result), VT_EMPTY);
}

// However the browser goes - its object first, its parent window first, or
// in the middle of a navigation - the control and everything the host gave
// it are released.
TEST_F(BrowserHostTest, TeardownReleasesTheControlWhicheverGoesFirst) {
  enum class Order { ObjectFirst, ParentWindowFirst, DuringNavigation };
  for (Order order : {Order::ObjectFirst, Order::ParentWindowFirst, Order::DuringNavigation}) {
    SCOPED_TRACE(static_cast<int>(order));
    StandInFiles caseFiles;  // a log of this case's own
    HostDialog parent;
    ASSERT_TRUE(parent.Create());
    auto browser = std::make_unique<CWebBrowserEx>();
    ASSERT_TRUE(browser->Create("", WS_CHILD | WS_VISIBLE, kArea, &parent, kMappedId));
    browser->Navigate("about:blank");
    browser->AttachUIController(FALSE);
    browser->Navigate("http://t.test/");
    if (order != Order::DuringNavigation) {
      ASSERT_TRUE(caseFiles.WaitFor("complete top http://t.test/"));
    }

    if (order == Order::ParentWindowFirst) {
      parent.DestroyWindow();
      EXPECT_EQ(browser->m_hWnd, nullptr);
      EXPECT_EQ(StandInCanUnload(), S_OK) << "the control outlived its window";
      browser.reset();
    } else {
      browser.reset();
      parent.DestroyWindow();
    }
    EXPECT_EQ(StandInCanUnload(), S_OK);
    PumpUntil([] { return false; }, 50);  // nothing may arrive late
    if (order == Order::DuringNavigation) {
      EXPECT_FALSE(caseFiles.Has("complete top http://t.test/"));
    }
    EXPECT_TRUE(caseFiles.Has("release"));
  }
}

TEST_F(BrowserHostTest, NavigatingAndDestroyingTwoHundredTimesLeavesNothingBehind) {
  files.SetScenario(
      "page http://leak.test/\n"
      "frame f http://leak.test/f\n"
      "function ClientCallJs\n"
      "external JsCallClient \"7\"\n");
  RecordingExternal external;
  RecordingProvider provider(&external);
  // The game window's use: page script calls window.external, the window
  // calls the page back.
  const auto cycle = [&]() -> bool {
    dialog.events.clear();
    bool called = false;
    {
      CPageScript script;
      auto browser = CreateBrowser();
      if (!browser) return false;
      browser->Navigate("about:blank");
      browser->AttachUIController(FALSE);
      browser->SetExternalProvider(&provider);
      browser->Navigate("http://leak.test/");
      script.AttachDocument(browser->GetDocument().get());
      const bool loaded = PumpUntil([&] {
        return !dialog.events.empty() && dialog.events.back().name == "DocumentComplete" &&
               dialog.events.back().url == "http://leak.test/";
      });
      char args[] = "5:done";
      called = loaded && script.CallScriptFunction("ClientCallJs", nullptr, args);
    }
    return called && StandInCanUnload() == S_OK;
  };
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(cycle()) << "warm-up " << i;
  external.calls.clear();
  external.calls.shrink_to_fit();
  const ResourceUse before = MeasureResources();
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
  external.calls.clear();
  external.calls.shrink_to_fit();
  const ResourceUse after = MeasureResources();

  EXPECT_EQ(after.kernelHandles, before.kernelHandles);
  EXPECT_EQ(after.windows, before.windows);
  // Under Wine the busy heap bytes come out the same to the byte; the bound
  // (less than a byte per cycle) fails for any allocation left per cycle.
  const long long growth = static_cast<long long>(after.heapBytes) - static_cast<long long>(before.heapBytes);
  EXPECT_LT(growth, 200) << "heap bytes before " << before.heapBytes << ", after " << after.heapBytes;
}

}  // namespace
