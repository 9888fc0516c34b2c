// The translucent window pair on the login templates (129 and 102): where
// the skin window goes and how it is styled, the companion kept over its
// client area through moves, size changes and minimising, and closing the
// pair from the companion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/archive_image_win.h"
#include "res/resource.h"
#include "skin/alpha_skin_dialog_win.h"
#include "skin/color_key_dialog_win.h"
#include "skin/skin_rules.h"
#include "skin_test_support.h"
#include "win_test_support.h"

namespace {

// Pure green reads the same as RGB or as a COLORREF, so the byte order does not matter here.
constexpr COLORREF kKey = 0x00FF00;
constexpr int kImageWidth = 300;
constexpr int kImageHeight = 200;
constexpr DWORD kTemplateStyle = 0x00C800C8;  // template 129: caption, system menu, modal frame
constexpr UINT WM_TEST_STEP = WM_APP + 20;
constexpr UINT_PTR kWatchdog = 7;
// Differs from IDOK and IDCANCEL, so a run ended by the watchdog fails the comparison of DoModal's
// result.
constexpr int kTimedOut = -77;

// Writes into the log of the skin that creates it, so entries of both windows form one sequence.
// The log must outlive this object.
class TestCompanion : public CColorKeyDialog {
 public:
  TestCompanion(Window* parent, std::vector<std::string>* log)
      : CColorKeyDialog(IDD_LOGIN_CONTROLS, kKey, parent), m_log(log) {}

 protected:
  BOOL OnInitDialog() override {
    // Logged before the base class does its work, so the entry marks the start of the
    // initialisation.
    m_log->push_back("companion init");
    return CColorKeyDialog::OnInitDialog();
  }

 private:
  std::vector<std::string>* m_log;
};

class TestSkin : public CAlphaSkinDialog {
 public:
  TestSkin(Gdiplus::Image* image, bool withCompanion)
      : CAlphaSkinDialog(IDD_LOGIN_BACKGROUND, std::unique_ptr<Gdiplus::Image>(image), nullptr),
        m_withCompanion(withCompanion) {}

  std::vector<std::string> log;
  // Has to be set before the dialog is created, because PrepareChildren looks at it to decide
  // whether to post the message and start the watchdog.
  std::function<void(TestSkin&)> step;  // run by WM_TEST_STEP

  // The downcast holds because CreateCompanion below makes nothing but a TestCompanion; without a
  // companion the result is null.
  TestCompanion* companion() const { return static_cast<TestCompanion*>(GetCompanion()); }

 protected:
  CColorKeyDialog* CreateCompanion() override {
    // Logged before the early return, so the call shows up even when no companion is wanted.
    log.push_back("create companion");
    if (!m_withCompanion) return nullptr;
    auto* companion = new TestCompanion(this, &log);
    companion->SetOwnerDialog(this);
    return companion;
  }
  void PrepareChildren() override {
    log.push_back("prepare children");
    // A modal run takes its first step from its own loop; the watchdog
    // ends a run that would otherwise hang.
    if (step) {
      // Posted, not sent: the call returns at once and the step runs when the message loop fetches
      // it, after the initialisation has finished.
      PostMessage(WM_TEST_STEP);
      ::SetTimer(m_hWnd, kWatchdog, 5000, nullptr);
    }
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Records whether the companion still exists at the moment the skin is asked to close, then
    // lets the base class handle the message. This is how the closing order becomes visible to the
    // test.
    if (message == WM_CLOSE) {
      log.push_back(companion() && companion()->IsWindow() ? "close, companion open" : "close");
    }
    if (message == WM_TEST_STEP && step) {
      step(*this);
      return 0;
    }
    // Ends the modal run with a result that no normal closing gives, so a hang turns into a failed
    // expectation after five seconds.
    if (message == WM_TIMER && wParam == kWatchdog) {
      EndDialog(kTimedOut);
      return 0;
    }
    return CAlphaSkinDialog::WindowProc(message, wParam, lParam);
  }

 private:
  bool m_withCompanion;
};

// The caller owns the picture; the tests pass it straight to TestSkin. GDI+ must already be
// running, which the global test environment sees to.
Gdiplus::Image* NewPicture() { return new Gdiplus::Bitmap(kImageWidth, kImageHeight, PixelFormat32bppARGB); }

RECT ScreenClientRect(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  // A null target window means screen coordinates. The rectangle is converted as two points, its
  // top left and bottom right corners.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT WindowRectOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
  // Compares all four edges; on a mismatch both rectangles are printed, so a failure shows which
  // edge is off.
  if (EqualRect(&a, &b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom << ") vs (" << b.left << ","
         << b.top << "," << b.right << "," << b.bottom << ")";
}

class TranslucentPairTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The skin goes before the queue is drained, so messages left over from its destruction do not
    // reach the next test.
    m_skin.reset();
    DrainMessages();
  }
  TestSkin& Open(bool withCompanion) {
    m_skin = std::make_unique<TestSkin>(NewPicture(), withCompanion);
    // EXPECT, because ASSERT can only be used in a function returning void. Tests that need the
    // window check further on their own.
    EXPECT_TRUE(m_skin->Create());
    m_skin->ShowWindow(SW_SHOWNOACTIVATE);
    return *m_skin;
  }
  std::unique_ptr<TestSkin> m_skin;
};

// The origin is computed for the size with the template's frame, but the window ends up with the
// bare picture's size. If the frame added 6 and 29 pixels, 306 by 229 in a 1920 by 1040 work area
// would give (807, 405), while the window stays 300 by 200.
TEST_F(TranslucentPairTest, CentredOnTheWorkAreaWithThePicturesSize) {
  TestSkin& skin = Open(true);
  RECT outer{0, 0, kImageWidth, kImageHeight};
  AdjustWindowRect(&outer, kTemplateStyle, FALSE);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const SkinPoint origin = CentreOnWorkArea(outer.right - outer.left, outer.bottom - outer.top, work.left,
                                            work.top, work.right, work.bottom);
  EXPECT_TRUE(SameRect(WindowRectOf(skin.m_hWnd),
                       RECT{origin.x, origin.y, origin.x + kImageWidth, origin.y + kImageHeight}));
  // The template asks for a caption; the skin must have dropped it and become a layered popup with
  // a task bar button.
  EXPECT_EQ(skin.GetStyle() & WS_CAPTION, 0u);
  EXPECT_NE(skin.GetStyle() & WS_POPUP, 0u);
  EXPECT_NE(skin.GetExStyle() & WS_EX_LAYERED, 0u);
  EXPECT_NE(skin.GetExStyle() & WS_EX_APPWINDOW, 0u);
  // The companion and its controls exist before the first render.
  EXPECT_EQ(skin.log, (std::vector<std::string>{"create companion", "companion init", "prepare children"}));
}

TEST_F(TranslucentPairTest, CompanionIsAColourKeyedPopupOwnedByTheSkin) {
  TestSkin& skin = Open(true);
  ASSERT_NE(skin.companion(), nullptr);
  HWND companion = skin.companion()->m_hWnd;
  ASSERT_TRUE(IsWindow(companion));
  EXPECT_EQ(GetWindow(companion, GW_OWNER), skin.m_hWnd);
  EXPECT_TRUE(IsWindowVisible(companion));
  EXPECT_EQ(skin.companion()->GetOwnerDialog(), &skin);
  EXPECT_NE(GetWindowLongW(companion, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(companion, &key, &alpha, &flags));
  EXPECT_EQ(key, kKey);
  // An exact match, so constant alpha must be off as well. That is why the alpha value read above
  // is not compared.
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
  // Its face is painted with a brush of the key colour.
  HDC dc = GetDC(companion);
  // Asks the companion directly, as the system does before painting a dialog's background. The
  // answer is the brush handle, whose colour is read below.
  HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(
      companion, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(companion)));
  ReleaseDC(companion, dc);
  LOGBRUSH info{};
  ASSERT_TRUE(GetObjectW(brush, sizeof info, &info));
  EXPECT_EQ(info.lbColor, kKey);
}

// Moves, size changes, minimising and restoring of the skin window: the
// companion always lies exactly over the skin's client area.
TEST_F(TranslucentPairTest, CompanionFollowsTheClientArea) {
  TestSkin& skin = Open(true);
  HWND companion = skin.companion()->m_hWnd;
  EXPECT_TRUE(SameRect(WindowRectOf(companion), ScreenClientRect(skin.m_hWnd)));

  const RECT start = WindowRectOf(skin.m_hWnd);
  // A move alone, a size change alone, then both together with a left edge off the primary screen.
  // The zeros in the first two calls are ignored because of the SWP_NOSIZE and SWP_NOMOVE flags.
  const std::function<void()> changes[] = {
      [&] {
        SetWindowPos(skin.m_hWnd, nullptr, start.left + 37, start.top - 21, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      },
      [&] { SetWindowPos(skin.m_hWnd, nullptr, 0, 0, 250, 120, SWP_NOMOVE | SWP_NOZORDER); },
      [&] { SetWindowPos(skin.m_hWnd, nullptr, -40, 15, 310, 230, SWP_NOZORDER); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    EXPECT_TRUE(SameRect(WindowRectOf(companion), ScreenClientRect(skin.m_hWnd))) << "change " << i;
  }

  // Taken after the last change, so restoring must bring back that place and size, not the initial
  // ones.
  const RECT before = WindowRectOf(companion);
  skin.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(skin.m_hWnd));
  RECT minimised = WindowRectOf(companion);
  // While the skin is minimised the companion shrinks to an empty rectangle; where that lies is
  // not checked.
  EXPECT_EQ(minimised.right - minimised.left, 0);
  EXPECT_EQ(minimised.bottom - minimised.top, 0);
  skin.ShowWindow(SW_RESTORE);
  EXPECT_TRUE(SameRect(WindowRectOf(companion), before));
}

TEST_F(TranslucentPairTest, RunsWithoutCompanion) {
  TestSkin& skin = Open(false);
  EXPECT_EQ(skin.GetCompanion(), nullptr);
  EXPECT_EQ(skin.log, (std::vector<std::string>{"create companion", "prepare children"}));
  const RECT start = WindowRectOf(skin.m_hWnd);
  // Moving and sizing must also work when there is no companion to carry along.
  SetWindowPos(skin.m_hWnd, nullptr, start.left + 5, start.top + 5, 100, 100, SWP_NOZORDER);
  EXPECT_TRUE(SameRect(WindowRectOf(skin.m_hWnd),
                       RECT{start.left + 5, start.top + 5, start.left + 105, start.top + 105}));
}

TEST_F(TranslucentPairTest, PictureThatDidNotDecodeRendersNothing) {
  const std::string junk = "not a picture";
  ArchiveConfig archive({{"config/main1.png", junk}});
  ASSERT_TRUE(archive.ok());
  Gdiplus::Image* broken = nullptr;
  // Loading succeeds even for junk bytes and yields an image object; the failure shows up only
  // when the skin tries to render it. The skin then takes over the object.
  ASSERT_TRUE(LoadArchiveGdiImage(archive.config(), "config/main1.png", &broken));
  m_skin = std::make_unique<TestSkin>(broken, true);
  ASSERT_TRUE(m_skin->Create());
  // Only the rendering fails: the window is created and its companion opens as usual.
  EXPECT_FALSE(m_skin->RenderLayered());
  EXPECT_TRUE(m_skin->companion()->IsWindow());
}

// OnOK and OnCancel of the companion close the skin window first (while the
// companion is still open), which ends the modal run as a cancel.
class CompanionClosing : public ::testing::TestWithParam<bool> {};

// The parameter picks the handler: true calls OnOK, false calls OnCancel. Both must give the same
// log and the same result.
TEST_P(CompanionClosing, ClosesTheOwnerFirst) {
  const bool ok = GetParam();
  TestSkin skin(NewPicture(), true);
  HWND companion = nullptr;
  skin.step = [&](TestSkin& s) {
    // The handle is kept because it can still be tested with IsWindow once the companion is
    // closed.
    companion = s.companion()->m_hWnd;
    // Drops the entries from creation, so the final comparison sees the closing sequence alone.
    s.log.clear();
    if (ok) {
      s.companion()->OnOK();
    } else {
      s.companion()->OnCancel();
    }
    s.log.push_back(IsWindow(companion) ? "companion open after" : "companion closed after");
  };
  EXPECT_EQ(skin.DoModal(), IDCANCEL);
  // Also proves that the step ran: had it not, companion would still be null and the IsWindow
  // check below would pass regardless.
  EXPECT_EQ(skin.log, (std::vector<std::string>{"close, companion open", "companion closed after"}));
  EXPECT_FALSE(IsWindow(companion));
  // This suite has no TearDown of its own, so the queue is emptied here.
  DrainMessages();
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, CompanionClosing, ::testing::Bool());

}  // namespace
