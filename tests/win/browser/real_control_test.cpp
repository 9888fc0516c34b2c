// One smoke test against Wine's own web browser control (ieframe.dll), so
// that the host is known to work with the real thing as far as this machine
// allows.
//
// The prefix's registration of CLSID_WebBrowser points at the stand-in, so
// the real control's class object is registered for this process only
// (CoRegisterClassObject, which CoCreateInstance consults before the
// registry): the host's own creation path is unchanged. Wine's HTML engine
// is not installed here (the test environment disables mshtml so that Wine
// never offers to download it), so no document is ever made and no page
// loads. What this proves is the OLE containment with the real control:
// client site and in-place activation in our window, Navigate (with its
// null optional arguments) and Silent by dispatch id accepted, the
// control's BeforeNavigate2 reaching the dialog's event sink map with its
// seven parameters, the UI controller's connection made and ended, the
// teardown order - and that no window or handle stays behind.
#include <gtest/gtest.h>

#include <exdisp.h>

#include <memory>

#include "browser/web_browser_win.h"
#include "browser_test_support.h"
#include "win_test_support.h"

namespace {

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

BOOL CALLBACK CountChild(HWND, LPARAM param) {
  ++*reinterpret_cast<int*>(param);
  return TRUE;
}

class RealControlTest : public testing::Test {
 protected:
  void SetUp() override {
    // Never freed: the control's code may still run from posted messages.
    HMODULE ieframe = LoadLibraryW(L"ieframe.dll");
    if (!ieframe) GTEST_SKIP() << "Wine's ieframe.dll is not available";
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(ieframe, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_EQ(
        getClassObject(CLSID_WebBrowser, IID_IClassFactory, reinterpret_cast<void**>(m_factory.addressof())),
        S_OK);
    ASSERT_EQ(CoRegisterClassObject(CLSID_WebBrowser, m_factory.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &m_cookie),
              S_OK);
    ASSERT_TRUE(dialog.Create());
  }
  void TearDown() override {
    dialog.DestroyWindow();
    if (m_cookie) CoRevokeClassObject(m_cookie);
    DrainMessages();
  }

  HostDialog dialog;
  ComPtr<IClassFactory> m_factory;
  DWORD m_cookie = 0;
};

TEST_F(RealControlTest, CreatesNavigatesAttachesAndGoesAwayCleanly) {
  const auto cycle = [&]() -> bool {
    dialog.events.clear();
    auto browser = std::make_unique<CWebBrowserEx>();
    if (!browser->Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &dialog, kMappedId)) {
      ADD_FAILURE() << "the real control could not be created";
      return false;
    }
    int children = 0;
    EnumChildWindows(browser->m_hWnd, &CountChild, reinterpret_cast<LPARAM>(&children));
    EXPECT_GT(children, 0) << "the control made no window inside ours";
    EXPECT_EQ(browser->Navigate("about:blank"), S_OK);
    EXPECT_TRUE(browser->AttachUIController(FALSE));
    EXPECT_EQ(browser->SetSilent(TRUE), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.events.empty(); }, 2000));
    if (!dialog.events.empty()) {
      EXPECT_EQ(dialog.events[0].name, "BeforeNavigate2");
      EXPECT_EQ(dialog.events[0].url, "about:blank");
    }
    PumpUntil([] { return false; }, 200);  // let it work off what it posted
    browser->GetDocument();                // null here: no HTML engine
    browser.reset();
    PumpUntil([] { return false; }, 100);
    return true;
  };
  ASSERT_TRUE(cycle());  // the first use loads and starts things for good
  const ResourceUse before = MeasureResources();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(cycle());
  const ResourceUse after = MeasureResources();
  EXPECT_EQ(after.windows, before.windows);
  EXPECT_EQ(after.kernelHandles, before.kernelHandles);
}

}  // namespace
