// CSkinButton against Wine's button class: which picture each state draws
// (rendered into memory, read back), the pushed look following the pointer
// while the left button is held, link opening on every press (observed
// through the opener seam), the tooltip and the caption colour.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/skin_button_win.h"
#include "skin_test_support.h"
#include "win_test_support.h"

namespace {

constexpr COLORREF kNormal = RGB(200, 30, 40);
constexpr COLORREF kDown = RGB(30, 180, 60);
constexpr COLORREF kOver = RGB(20, 40, 210);
constexpr COLORREF kBackground = RGB(1, 2, 3);
constexpr int kHostX = 40, kHostY = 60;
constexpr RECT kButtonRect{10, 10, 90, 40};
constexpr int kWidth = kButtonRect.right - kButtonRect.left;
constexpr int kHeight = kButtonRect.bottom - kButtonRect.top;
constexpr UINT kButtonId = 201;

std::vector<std::string> g_opened;
void RecordOpen(HWND, const char* url) { g_opened.push_back(url); }

class SkinButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opened.clear();
    m_previousOpener = SetLinkOpener(&RecordOpen);
    ASSERT_TRUE(m_host.Create(kHostX, kHostY, 200, 120));
    ASSERT_TRUE(m_button.Create("", WS_CHILD | WS_VISIBLE, kButtonRect, &m_host, kButtonId));
  }
  void TearDown() override {
    m_button.DestroyWindow();
    m_host.DestroyWindow();
    SetLinkOpener(m_previousOpener);
    DrainMessages();
  }

  void ApplyAll(bool normal, bool down, bool over) {
    m_button.ApplyImages(normal ? SolidBitmap(kWidth, kHeight, kNormal) : nullptr,
                         down ? SolidBitmap(kWidth, kHeight, kDown) : nullptr,
                         over ? SolidBitmap(kWidth, kHeight, kOver) : nullptr);
  }

  // DrawItem straight into a memory surface; the colour it drew at two
  // corners, or CLR_INVALID when they differ.
  COLORREF DrawDirect(UINT itemState) {
    Surface surface(kWidth, kHeight, kBackground);
    DRAWITEMSTRUCT item{ODT_BUTTON,
                        kButtonId,
                        0,
                        ODA_DRAWENTIRE,
                        itemState,
                        m_button.m_hWnd,
                        surface.dc(),
                        {0, 0, kWidth, kHeight},
                        0};
    m_button.DrawItem(&item);
    return Uniform(surface);
  }

  // The button class paints (WM_PRINTCLIENT) with its own state, asks the
  // host with WM_DRAWITEM, and the host hands it back to the button.
  COLORREF DrawThroughClass() {
    Surface surface(kWidth, kHeight, kBackground);
    m_button.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    return Uniform(surface);
  }

  static COLORREF Uniform(const Surface& surface) {
    const COLORREF a = surface.Pixel(1, 1);
    return surface.Pixel(kWidth - 2, kHeight - 2) == a ? a : CLR_INVALID;
  }

  POINT ScreenPoint(int clientX, int clientY) const {
    POINT p{clientX, clientY};
    ClientToScreen(m_button.m_hWnd, &p);
    return p;
  }
  // Moves the real pointer to a point given in the button's client
  // coordinates and tells the button, as a move of the mouse would.
  void MoveTo(int clientX, int clientY, WPARAM keys = MK_LBUTTON) {
    const POINT p = ScreenPoint(clientX, clientY);
    SetCursorPos(p.x, p.y);
    m_button.SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(clientX, clientY));
  }
  bool Pushed() { return (m_button.SendMessage(BM_GETSTATE) & BST_PUSHED) != 0; }
  size_t Clicks() const {
    size_t n = 0;
    for (WPARAM w : m_host.commands) n += (LOWORD(w) == kButtonId && HIWORD(w) == BN_CLICKED);
    return n;
  }

  HostWindow m_host;
  CSkinButton m_button;
  LinkOpener m_previousOpener = nullptr;
};

struct StateCase {
  const char* name;
  bool normal, down, over;  // images present
  bool hover;
  UINT itemState;
  char picture;  // N, D, O or F (button face)
};

class SkinButtonStates : public SkinButtonTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SkinButtonStates, DrawsThePictureOfTheState) {
  const StateCase& c = GetParam();
  ApplyAll(c.normal, c.down, c.over);
  if (c.hover) {
    const POINT p = ScreenPoint(kWidth / 2, kHeight / 2);
    SetCursorPos(p.x, p.y);
    m_button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(kWidth / 2, kHeight / 2));
    ASSERT_TRUE(m_button.IsHovering());
  }
  COLORREF want = GetSysColor(COLOR_BTNFACE);
  if (c.picture == 'N') want = kNormal;
  if (c.picture == 'D') want = kDown;
  if (c.picture == 'O') want = kOver;
  EXPECT_EQ(DrawDirect(c.itemState), want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkinButtonStates,
    ::testing::Values(StateCase{"Normal", true, true, true, false, 0, 'N'},
                      StateCase{"Hover", true, true, true, true, 0, 'O'},
                      StateCase{"HoverWithoutOverImage", true, true, false, true, 0, 'N'},
                      StateCase{"Pressed", true, true, true, false, ODS_SELECTED, 'D'},
                      StateCase{"PressedWhileHovering", true, true, true, true, ODS_SELECTED, 'D'},
                      StateCase{"PressedWithoutDownImage", true, false, true, false, ODS_SELECTED, 'F'},
                      StateCase{"NoNormalImage", false, true, true, true, 0, 'F'},
                      StateCase{"NoImages", false, false, false, false, 0, 'F'}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(SkinButtonTest, LeaveNotificationEndsTheOverPicture) {
  ApplyAll(true, true, true);
  MoveTo(kWidth / 2, kHeight / 2, 0);
  ASSERT_TRUE(m_button.IsHovering());
  EXPECT_EQ(DrawThroughClass(), kOver);
  m_button.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(m_button.IsHovering());
  EXPECT_EQ(DrawThroughClass(), kNormal);
}

TEST_F(SkinButtonTest, ApplyImagesReplacesTheWholeSet) {
  HBITMAP first[3] = {SolidBitmap(kWidth, kHeight, kNormal), SolidBitmap(kWidth, kHeight, kDown),
                      SolidBitmap(kWidth, kHeight, kOver)};
  m_button.ApplyImages(first[0], first[1], first[2]);
  m_button.ApplyImages(SolidBitmap(kWidth, kHeight, kDown), SolidBitmap(kWidth, kHeight, kNormal), nullptr);
  EXPECT_EQ(m_button.GetOverImage(), nullptr);
  // The button owned the first set and has freed it.
  for (HBITMAP old : first) EXPECT_EQ(GetObjectType(old), 0u);
  MoveTo(kWidth / 2, kHeight / 2, 0);
  ASSERT_TRUE(m_button.IsHovering());
  EXPECT_EQ(DrawDirect(0), kDown);  // the new normal picture: no over picture any more
  EXPECT_EQ(DrawDirect(ODS_SELECTED), kNormal);
}

// Press, leave the button with the left button held, come back, leave
// again: the pushed look toggles at each crossing; releasing outside
// reports no click, releasing inside does.
TEST_F(SkinButtonTest, PressDragOffAndBackTogglesThePushedLook) {
  ApplyAll(true, true, false);
  const int inX = kWidth / 2, inY = kHeight / 2;
  const int outX = kWidth + 30, outY = kHeight / 2;  // on the host, off the button

  SetCursorPos(ScreenPoint(inX, inY).x, ScreenPoint(inX, inY).y);
  m_button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inX, inY));
  ASSERT_EQ(GetCapture(), m_button.m_hWnd);
  ASSERT_TRUE(m_button.IsPressTracking());
  EXPECT_TRUE(Pushed());
  EXPECT_EQ(DrawThroughClass(), kDown);

  for (int crossing = 0; crossing < 3; ++crossing) {
    const bool off = crossing % 2 == 0;
    MoveTo(off ? outX : inX, off ? outY : inY);
    EXPECT_EQ(Pushed(), !off) << "crossing " << crossing;
    EXPECT_EQ(DrawThroughClass(), off ? kNormal : kDown) << "crossing " << crossing;
  }

  m_button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(outX, outY));
  EXPECT_FALSE(m_button.IsPressTracking());
  EXPECT_NE(GetCapture(), m_button.m_hWnd);
  EXPECT_EQ(Clicks(), 0u);

  SetCursorPos(ScreenPoint(inX, inY).x, ScreenPoint(inX, inY).y);
  m_button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inX, inY));
  m_button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inX, inY));
  EXPECT_EQ(Clicks(), 1u);
  EXPECT_FALSE(Pushed());
}

// A paint while the press is tracked also brings the pushed state in line
// with where the pointer really is.
TEST_F(SkinButtonTest, PaintDuringAPressFollowsThePointer) {
  ApplyAll(true, true, false);
  SetCursorPos(ScreenPoint(5, 5).x, ScreenPoint(5, 5).y);
  m_button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ASSERT_TRUE(Pushed());
  const POINT off = ScreenPoint(kWidth + 30, 5);
  SetCursorPos(off.x, off.y);  // no move message reaches the button
  // This paint only corrects the state (whose change repaints the button
  // on screen) and draws nothing here; the next one shows the new look.
  EXPECT_EQ(DrawThroughClass(), kBackground);
  EXPECT_FALSE(Pushed());
  EXPECT_EQ(DrawThroughClass(), kNormal);
  m_button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(kWidth + 30, 5));
}

TEST_F(SkinButtonTest, LosingTheFocusEndsThePress) {
  SetCursorPos(ScreenPoint(5, 5).x, ScreenPoint(5, 5).y);
  m_button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ASSERT_EQ(GetCapture(), m_button.m_hWnd);
  SetFocus(m_host.m_hWnd);
  EXPECT_NE(GetCapture(), m_button.m_hWnd);
  EXPECT_FALSE(m_button.IsPressTracking());
}

struct LinkCase {
  const char* name;
  const char* url;
  std::vector<UINT> messages;  // sent in order at the button's centre
  std::vector<std::string> opened;
  size_t clicks;
};

class SkinButtonLinks : public SkinButtonTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SkinButtonLinks, OpensTheLinkOnEveryPress) {
  const LinkCase& c = GetParam();
  ApplyAll(true, true, false);
  m_button.SetLinkUrl(c.url);
  const POINT centre = ScreenPoint(kWidth / 2, kHeight / 2);
  SetCursorPos(centre.x, centre.y);
  for (UINT message : c.messages) {
    const WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    m_button.SendMessage(message, keys, MAKELPARAM(kWidth / 2, kHeight / 2));
  }
  EXPECT_EQ(g_opened, c.opened);
  EXPECT_EQ(Clicks(), c.clicks);
}

const std::vector<std::string> kOpenedOnce = {"http://127.0.0.1/?a=1&b=2"};
const std::vector<std::string> kOpenedTwice = {kOpenedOnce[0], kOpenedOnce[0]};

INSTANTIATE_TEST_SUITE_P(
    Table, SkinButtonLinks,
    ::testing::Values(
        LinkCase{"Click", "http://127.0.0.1/?a=1;b=2", {WM_LBUTTONDOWN, WM_LBUTTONUP}, kOpenedOnce, 1},
        // On the press, before any click is reported.
        LinkCase{"PressOnly", "http://127.0.0.1/?a=1;b=2", {WM_LBUTTONDOWN}, kOpenedOnce, 0},
        LinkCase{"DoubleClick",
                 "http://127.0.0.1/?a=1;b=2",
                 {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
                 kOpenedTwice,
                 2},
        LinkCase{"NoLink", "", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {}, 2}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

std::string ToolText(HWND tip, HWND button) {
  char buffer[128] = "";
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = button;
  tool.uId = 0;
  tool.lpszText = buffer;
  SendMessageA(tip, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&tool));
  return buffer;
}

TEST_F(SkinButtonTest, TooltipIsMadeOnceAndGoesWithTheButton) {
  EXPECT_EQ(m_button.GetHintWindow(), nullptr);
  ASSERT_TRUE(m_button.SetHintText("first"));
  HWND tip = m_button.GetHintWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(ToolText(tip, m_button.m_hWnd), "first");

  ASSERT_TRUE(m_button.SetHintText("second"));
  EXPECT_EQ(m_button.GetHintWindow(), tip);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(ToolText(tip, m_button.m_hWnd), "second");

  m_button.DestroyWindow();
  EXPECT_FALSE(IsWindow(tip));
}

TEST_F(SkinButtonTest, CaptionIsDrawnInItsColour) {
  constexpr COLORREF kCaption = RGB(255, 250, 0);
  EXPECT_EQ(m_button.SetCaptionColor(kCaption), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(m_button.GetCaptionColor(), kCaption);
  ApplyAll(true, true, false);
  SetWindowTextA(m_button.m_hWnd, "MMMMMM");
  Surface surface(kWidth, kHeight, kBackground);
  DRAWITEMSTRUCT item{
      ODT_BUTTON, kButtonId, 0, ODA_DRAWENTIRE, 0, m_button.m_hWnd, surface.dc(), {0, 0, kWidth, kHeight}, 0};
  m_button.DrawItem(&item);
  // Smoothed fonts blend the edges of the letters into the picture: count
  // the pixels at least half of the caption's colour (green is where the
  // caption and the normal picture differ most).
  int caption = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) caption += GetGValue(surface.Pixel(x, y)) >= 140;
  }
  EXPECT_GT(caption, 10);
  EXPECT_EQ(surface.Pixel(1, 1), kNormal);
}

}  // namespace
