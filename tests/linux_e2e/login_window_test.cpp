// The Linux login window on the sample skin, watched from outside: where it
// stands, its picture with alpha over the desktop, the page area, a button's
// pictures as it is pressed, and the close question.
#include <gtest/gtest.h>

#include "launcher_process.h"
#include "page_server.h"
#include "skin/skin_rules.h"
#include "skin_pictures.h"
#include "x_session.h"

namespace {

constexpr char kTitle[] = u8"星陨传说";  // title and initname of the sample skin
constexpr char kPageColour[] = "#336699";
const Pixel kPage{0x33, 0x66, 0x99};

struct Box {
  int x, y, width, height;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The sample skin's controls in the picture's coordinates: (x, y) of their
// [linkN] sections, kLoginControlsInset inside the picture's corner.
Box Control(int x, int y, int width, int height) {
  return Box{x + kLoginControlsInset, y + kLoginControlsInset, width, height};
}
const Box kControls[] = {Control(34, 402, 112, 28), Control(620, 28, 32, 28), Control(656, 28, 32, 28),
                         Control(440, 124, 236, 256), Control(154, 402, 112, 28)};
const Box kCloseButton = kControls[2];
const Box kPageArea = kControls[3];

bool UnderAControl(int x, int y) {
  for (const Box& b : kControls)
    if (b.Contains(x, y)) return true;
  return false;
}

class LinuxLoginWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_skin.Load(std::string(SAMPLE_SKIN_DIR) + "/main1.png"));
    m_server.Serve("/login.html", std::string("<html><body style='margin:0;background:") + kPageColour +
                                      "'>" + PageBody() + "</body></html>");
    m_launcher.SetLocale(Locale());
    ASSERT_TRUE(StartSampleLauncher(m_server.Origin(), m_folder, m_launcher, &m_window))
        << m_launcher.StandardError();
  }
  // What the login page holds besides its colour, and the launcher's locale.
  virtual std::string PageBody() const { return ""; }
  virtual std::string Locale() const { return kPlayersLocale; }

  // Waits until the page's colour shows at the page area's four corners.
  bool WaitForPageColour(std::string* report) {
    const Box& a = kPageArea;
    return WaitForPixels({{{a.x + 1, a.y + 1}, kPage},
                          {{a.x + a.width - 2, a.y + 1}, kPage},
                          {{a.x + 1, a.y + a.height - 2}, kPage},
                          {{a.x + a.width - 2, a.y + a.height - 2}, kPage}},
                         4, report);
  }

  // Waits until every (picture point, expected colour) shows on screen.
  bool WaitForPixels(const std::vector<std::pair<std::pair<int, int>, Pixel>>& expected, int tolerance,
                     std::string* report) {
    Screenshot shot;
    const bool ok = WaitUntil([&] {
      if (!shot.Take()) return false;
      for (const auto& [point, colour] : expected)
        if (!Near(shot.At(m_window.x + point.first, m_window.y + point.second), colour, tolerance))
          return false;
      return true;
    });
    if (!ok && report) {
      for (const auto& [point, colour] : expected) {
        const Pixel p = shot.At(m_window.x + point.first, m_window.y + point.second);
        *report += "(" + std::to_string(point.first) + "," + std::to_string(point.second) + "): screen " +
                   std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) +
                   " expected " + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                   std::to_string(colour.b) + "\n";
      }
    }
    return ok;
  }

  PageServer m_server{"127.0.0.1"};
  ScratchDir m_folder;
  LauncherProcess m_launcher;
  WindowInfo m_window;
  Picture m_skin;
};

TEST_F(LinuxLoginWindow, StandsCentredWithItsPictureOverTheDesktopAndShowsThePage) {
  EXPECT_EQ(m_window.width, m_skin.width);
  EXPECT_EQ(m_window.height, m_skin.height);
  EXPECT_EQ(m_window.x, (kScreenWidth - m_skin.width) / 2);
  EXPECT_EQ(m_window.y, (kScreenHeight - m_skin.height) / 2);

  // The desktop as the compositor paints it, away from every window.
  Screenshot desktop;
  ASSERT_TRUE(desktop.Take());
  const Pixel below = desktop.At(5, 5);
  ASSERT_TRUE(Near(below, desktop.At(kScreenWidth - 5, kScreenHeight - 5), 0)) << "the desktop is not plain";
  // Alpha can only be seen over something that is not black.
  ASSERT_GT(below.r + below.g + below.b, 60);

  // One picture pixel of each kind outside the controls: opaque, half
  // transparent, fully transparent.
  std::vector<std::pair<std::pair<int, int>, Pixel>> expected;
  bool opaque = false, half = false, clear = false;
  for (int y = 0; y < m_skin.height; ++y) {
    for (int x = 0; x < m_skin.width; ++x) {
      if (UnderAControl(x, y)) continue;
      const int a = m_skin.At(x, y)[3];
      bool* kind = a == 255 ? &opaque : a == 0 ? &clear : (a > 64 && a < 192) ? &half : nullptr;
      if (!kind || *kind) continue;
      *kind = true;
      expected.push_back({{x, y}, Over(m_skin.At(x, y), below)});
    }
  }
  ASSERT_TRUE(opaque && half && clear) << "the sample picture lacks a kind of pixel";
  // The page area shows the page once its first document is complete.
  expected.push_back({{kPageArea.x + 1, kPageArea.y + 1}, kPage});
  expected.push_back({{kPageArea.x + kPageArea.width - 2, kPageArea.y + kPageArea.height - 2}, kPage});
  std::string report;
  EXPECT_TRUE(WaitForPixels(expected, 4, &report)) << report;
}

TEST_F(LinuxLoginWindow, WithoutACompositorItTakesItsOutlineFromThePicturesAlpha) {
  // Where the picture is clear the desktop shows (the window is cut there),
  // where it is opaque the picture does.
  const Pixel desktop{0x20, 0xA0, 0x40};
  Desktop().SetDesktopColour(desktop);
  ASSERT_TRUE(Desktop().StopCompositor());
  std::vector<std::pair<std::pair<int, int>, Pixel>> expected;
  bool opaque = false, clear = false;
  for (int y = 0; y < m_skin.height && !(opaque && clear); ++y) {
    for (int x = 0; x < m_skin.width; ++x) {
      const int a = m_skin.At(x, y)[3];
      if (UnderAControl(x, y) || (a != 0 && a != 255) || (a == 0 ? clear : opaque)) continue;
      (a == 0 ? clear : opaque) = true;
      expected.push_back({{x, y}, a == 0 ? desktop : Over(m_skin.At(x, y), Pixel{})});
    }
  }
  std::string report;
  const bool shaped = WaitForPixels(expected, 4, &report);
  ASSERT_TRUE(Desktop().StartCompositor());
  EXPECT_TRUE(shaped) << report;
}

TEST_F(LinuxLoginWindow, AButtonShowsItsPressedPictureWhileHeldOverIt) {
  Picture normal, down;
  ASSERT_TRUE(normal.Load(std::string(SAMPLE_SKIN_DIR) + "/3_n.png"));
  ASSERT_TRUE(down.Load(std::string(SAMPLE_SKIN_DIR) + "/3_d.png"));
  // The points of the button where its two pictures differ most, each
  // blended over the skin below.
  const auto expect = [&](const Picture& picture) {
    std::vector<std::pair<std::pair<int, int>, Pixel>> points;
    for (int y = 0; y < kCloseButton.height && points.size() < 12; y += 3) {
      for (int x = 0; x < kCloseButton.width && points.size() < 12; x += 3) {
        const int px = kCloseButton.x + x, py = kCloseButton.y + y;
        const Pixel skin = Over(m_skin.At(px, py), Pixel{});
        const Pixel n = Over(normal.At(x, y), skin), d = Over(down.At(x, y), skin);
        if (m_skin.At(px, py)[3] == 255 && !Near(n, d, 40))
          points.push_back({{px, py}, Over(picture.At(x, y), skin)});
      }
    }
    return points;
  };
  ASSERT_FALSE(expect(normal).empty()) << "the close button's pictures do not differ";
  std::string report;
  Desktop().MoveTo(m_window.x + 5, m_window.y + 200);
  EXPECT_TRUE(WaitForPixels(expect(normal), 4, &report)) << "normal\n" << report;
  Desktop().Press(m_window.x + kCloseButton.x + kCloseButton.width / 2,
                  m_window.y + kCloseButton.y + kCloseButton.height / 2);
  EXPECT_TRUE(WaitForPixels(expect(down), 4, &report)) << "pressed\n" << report;
  // Held and moved off the button: the pressed look goes, and letting go
  // there is no click.
  Desktop().MoveTo(m_window.x + 5, m_window.y + 200);
  EXPECT_TRUE(WaitForPixels(expect(normal), 4, &report)) << "held elsewhere\n" << report;
  Desktop().Release();
  EXPECT_EQ(Desktop().WindowsOf(m_launcher.Pid()).size(), 1u);
}

TEST_F(LinuxLoginWindow, IsDraggedByItsPicture) {
  // An opaque point of the picture that is no control.
  int px = -1, py = -1;
  for (int y = 0; y < m_skin.height && px < 0; ++y)
    for (int x = 0; x < m_skin.width && px < 0; ++x)
      if (m_skin.At(x, y)[3] == 255 && !UnderAControl(x, y)) px = x, py = y;
  ASSERT_GE(px, 0);
  Desktop().Press(m_window.x + px, m_window.y + py);
  Desktop().MoveTo(m_window.x + px + 20, m_window.y + py + 10);
  Desktop().MoveTo(m_window.x + px + 60, m_window.y + py + 30);
  Desktop().Release();
  const unsigned long id = m_window.id;
  EXPECT_TRUE(WaitUntil([&] {
    for (const WindowInfo& w : Desktop().WindowsOf(m_launcher.Pid()))
      if (w.id == id) return w.x == m_window.x + 60 && w.y == m_window.y + 30;
    return false;
  })) << "the window did not follow the pointer";
}

TEST_F(LinuxLoginWindow, TheCloseQuestionKeepsTheWindowOnCancelAndEndsItOnOk) {
  const auto question = [this](WindowInfo* found) {
    return WaitUntil([&] {
      for (const WindowInfo& w : Desktop().WindowsOf(m_launcher.Pid()))
        if (w.id != m_window.id && w.title == kTitle) return *found = w, true;
      return false;
    });
  };
  const int buttonX = m_window.x + kCloseButton.x + kCloseButton.width / 2;
  const int buttonY = m_window.y + kCloseButton.y + kCloseButton.height / 2;

  Desktop().Click(buttonX, buttonY);
  WindowInfo box;
  ASSERT_TRUE(question(&box)) << "no close question";
  // Cancel is preselected: Return answers Cancel.
  Desktop().MoveTo(box.x + box.width / 2, box.y + 10);
  Desktop().Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return Desktop().WindowsOf(m_launcher.Pid()).size() == 1; }));
  EXPECT_TRUE(m_launcher.Running());
  EXPECT_EQ(Desktop().WindowsOf(m_launcher.Pid())[0].id, m_window.id);

  Desktop().Click(buttonX, buttonY);
  ASSERT_TRUE(question(&box)) << "no close question the second time";
  Desktop().MoveTo(box.x + box.width / 2, box.y + 10);
  Desktop().Key("alt+o");
  int code = -1;
  ASSERT_TRUE(m_launcher.WaitForExit(&code));
  EXPECT_EQ(code, 0);
}

// Most login pages put the caret into their first field while they load;
// the page must paint then too, in the players' locale (whose default input
// method GTK picks for it) and in the plain one.
class LoginPageFocusingAField : public LinuxLoginWindow, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string PageBody() const override {
    return "<input id='name' style='position:absolute;left:60px;top:100px;width:100px'>"
           "<script>document.getElementById('name').focus();</script>";
  }
  std::string Locale() const override { return GetParam(); }
};

TEST_P(LoginPageFocusingAField, Paints) {
  std::string report;
  EXPECT_TRUE(WaitForPageColour(&report)) << report << m_launcher.StandardError();
}

INSTANTIATE_TEST_SUITE_P(Locales, LoginPageFocusingAField, ::testing::Values(kPlayersLocale, kPlainLocale),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return LocaleTestName(info.param);
                         });

// Minimising needs a window manager to take the window off the screen.
class LinuxLoginWindowManaged : public LinuxLoginWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Desktop().StartWindowManager()) << "openbox did not take the screen";
    LinuxLoginWindow::SetUp();
  }
  void TearDown() override { Desktop().StopWindowManager(); }
};

TEST_F(LinuxLoginWindowManaged, TheMinimizeButtonIconifiesAndAsksNothing) {
  const Box minimize = kControls[1];
  Desktop().Click(m_window.x + minimize.x + minimize.width / 2,
                  m_window.y + minimize.y + minimize.height / 2);
  EXPECT_TRUE(WaitUntil([&] {
    return Desktop().Property(m_window.id, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") != std::string::npos;
  })) << Desktop().Property(m_window.id, "_NET_WM_STATE");
  EXPECT_TRUE(m_launcher.Running());
  // No question came with it: no other window of the launcher shows.
  for (const WindowInfo& w : Desktop().WindowsOf(m_launcher.Pid())) EXPECT_EQ(w.id, m_window.id);
}

}  // namespace
