// The login window of a packed launcher, watched and driven from outside as
// a player would: where it opens, what it shows on screen (the skin's
// pixels with their per-pixel alpha, the link buttons' pictures), the
// controls layer kept over it, the keys it ignores, its close confirmation,
// Alt+F4 and the minimise button. The skin's pictures are the sample skin's;
// the configuration is written here, with three link buttons.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_driver.h"
#include "screen_input.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr DWORD kTemplateStyle = 0x00C800C8;                  // template 129 before the caption is removed
const char kTitleGbk[] = "\xd0\xc7\xd4\xc9\xb4\xab\xcb\xb5";  // 星陨传说
const char kInitnameGbk[] = "\xb2\xe2\xca\xd4\xbf\xcd\xbb\xa7\xb6\xcb";  // 测试客户端
const char kCloseMsgGbk[] = "\xc8\xb7\xb6\xa8\xd2\xaa\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7\xc2\xf0\xa3\xbf";

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Picture Decode(const std::string& png) {
  Picture picture;
  int channels = 0;
  stbi_uc* data =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                            &picture.width, &picture.height, &channels, 4);
  if (data) {
    picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
  }
  return picture;
}

// Link sections 1 to 3 of the sample skin, with its button pictures. No
// link has a url, so no press asks the shell to open anything.
struct LinkButton {
  int type;
  int x, y;
};
const LinkButton kLinks[] = {{1, 34, 402}, {2, 620, 28}, {3, 656, 28}};

std::string LoginConfig(const std::string& initname) {
  std::string text = std::string("[global]\r\ntitle=") + kTitleGbk + "\r\ninitname=" + initname +
                     "\r\ncloseMsg=" + kCloseMsgGbk +
                     "\r\ngameheader=launcher-game:\r\nfirstUrl=ab\r\nlinkCount=3\r\n";
  for (size_t i = 0; i < std::size(kLinks); ++i) {
    text += "[link" + std::to_string(i + 1) + "]\r\ntype=" + std::to_string(kLinks[i].type) +
            "\r\nurl=\r\nx=" + std::to_string(kLinks[i].x) + "\r\ny=" + std::to_string(kLinks[i].y) + "\r\n";
  }
  return text;
}

// Where the window must open for a picture of this size on this desktop.
RECT ExpectedWindowRect(int width, int height) {
  RECT outer{0, 0, width, height};
  AdjustWindowRect(&outer, kTemplateStyle, FALSE);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = (work.right - work.left - (outer.right - outer.left)) / 2 + work.left;
  const int y = (work.bottom - work.top - (outer.bottom - outer.top)) / 2 + work.top;
  return RECT{x, y, x + width, y + height};
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

bool Near(uint32_t screen, int r, int g, int b, int tolerance) {
  return std::abs(static_cast<int>((screen >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(static_cast<int>((screen >> 8) & 0xFF) - g) <= tolerance &&
         std::abs(static_cast<int>(screen & 0xFF) - b) <= tolerance;
}

class LoginWindow : public ::testing::Test {
 protected:
  LoginWindow() : m_background(Decode(SampleSkinFile("main1.png"))) {
    for (int n = 1; n <= 3; ++n)
      m_buttonPictures.push_back(Decode(SampleSkinFile(std::to_string(n) + "_n.png")));
  }

  // Packs the launcher with the skin as `exeName` and starts it; true once
  // the skin window and its controls layer are up.
  bool Start(const std::string& testName, const std::string& initname = kInitnameGbk,
             const std::string& exeName = "game.exe") {
    const std::string dir = ScratchDir(testName);
    const std::string exe = dir + "\\" + exeName;
    ArchiveFiles files{{"config/cg.txt", LoginConfig(initname)},
                       {"config/main1.png", SampleSkinFile("main1.png")}};
    for (int n = 1; n <= 3; ++n) {
      for (const char* kind : {"_n.png", "_d.png"}) {
        const std::string name = std::to_string(n) + kind;
        files["config/" + name] = SampleSkinFile(name);
      }
    }
    if (m_background.width == 0 || !WriteLauncher(exe, MakeArchive(files))) {
      ADD_FAILURE() << "could not write " << exe;
      return false;
    }
    if (!m_launcher.Start(exe, dir)) {
      ADD_FAILURE() << "could not start " << exe << ": error " << m_launcher.StartError();
      return false;
    }
    return WaitUntil([this] { return FindPair(); }, kTimeoutMs);
  }

  // The skin window: the process's layered top-level window without owner;
  // the controls layer: the window it owns.
  bool FindPair() {
    m_skin = m_companion = nullptr;
    const std::vector<HWND> windows = m_launcher.TopLevelWindows();
    for (HWND hwnd : windows) {
      if (!GetWindow(hwnd, GW_OWNER) && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) m_skin = hwnd;
    }
    for (HWND hwnd : windows) {
      if (m_skin && GetWindow(hwnd, GW_OWNER) == m_skin && ClassNameOf(hwnd) == "#32770" &&
          !GetDlgItem(hwnd, 0xFFFF)) {
        m_companion = hwnd;
      }
    }
    if (!m_skin || !m_companion || !GetDlgItem(m_companion, 203)) return false;
    // Settled: the controls layer first appears at its template's place,
    // and the skin window gets the picture's size when it is placed.
    const RECT skin = WindowRectOf(m_skin);
    const RECT companion = WindowRectOf(m_companion);
    const RECT client = ScreenClientRect(m_skin);
    return skin.right - skin.left == m_background.width && skin.bottom - skin.top == m_background.height &&
           EqualRect(&companion, &client);
  }

  HWND Button(int type) const { return GetDlgItem(m_companion, 200 + type); }

  // Clicks the button of a link type once nothing else on the display
  // (other tests run side by side) covers it.
  bool ClickButton(int type) {
    HWND button = Button(type);
    const POINT centre = Centre(WindowRectOf(button));
    return WaitUntil([&] { return WindowFromPoint(centre) == button; }, kTimeoutMs) && ClickAt(centre);
  }
  // Clicks the close button and waits for its question.
  bool AskToClose(MessageBoxInfo* box) {
    return ClickButton(3) && m_launcher.WaitForMessageBox(kTimeoutMs, box);
  }
  bool WaitForBoxToGo(HWND box) {
    return WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, kTimeoutMs);
  }

  Picture m_background;
  std::vector<Picture> m_buttonPictures;  // n = 1, 2, 3
  DrivenProcess m_launcher;
  HWND m_skin = nullptr;
  HWND m_companion = nullptr;
};

TEST_F(LoginWindow, OpensCentredWithThePicturesSizeAndTitle) {
  ASSERT_TRUE(Start("login_geometry")) << "no login window";
  const RECT expected = ExpectedWindowRect(m_background.width, m_background.height);
  EXPECT_EQ(RectText(WindowRectOf(m_skin)), RectText(expected));
  const LONG style = GetWindowLongW(m_skin, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(m_skin, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_NE(exStyle & WS_EX_LAYERED, 0);
  EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(WindowTextUtf8(m_skin), u8"星陨传说");
  EXPECT_EQ(WindowTextUtf8(m_companion), u8"星陨传说");

  // The controls layer: a layered popup exactly over the client area.
  EXPECT_EQ(RectText(WindowRectOf(m_companion)), RectText(ScreenClientRect(m_skin)));
  EXPECT_NE(GetWindowLongW(m_companion, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(GetWindowLongW(m_companion, GWL_STYLE) & WS_CHILD, 0);

  // The link buttons at their configured places (in the layer's client
  // area) with their pictures' sizes.
  for (size_t i = 0; i < std::size(kLinks); ++i) {
    const LinkButton& link = kLinks[i];
    HWND button = Button(link.type);
    ASSERT_NE(button, nullptr) << "type " << link.type;
    RECT r = WindowRectOf(button);
    MapWindowPoints(nullptr, m_companion, reinterpret_cast<POINT*>(&r), 2);
    const Picture& picture = m_buttonPictures[i];
    EXPECT_EQ(RectText(r), RectText(RECT{link.x, link.y, link.x + picture.width, link.y + picture.height}))
        << "type " << link.type;
  }
}

// The screen shows the skin picture blended with per-pixel alpha over what
// was there before, and each button's picture where the button is.
TEST_F(LoginWindow, ShowsTheSkinAndTheButtonPictures) {
  const RECT area = ExpectedWindowRect(m_background.width, m_background.height);
  std::vector<uint32_t> before;
  ASSERT_TRUE(ReadScreen(area, before));
  ASSERT_TRUE(Start("login_pixels")) << "no login window";
  ASSERT_EQ(RectText(WindowRectOf(m_skin)), RectText(area));

  // The buttons' rectangles in the picture's coordinates.
  std::vector<RECT> buttons;
  for (const LinkButton& link : kLinks) {
    RECT r = WindowRectOf(Button(link.type));
    OffsetRect(&r, -area.left, -area.top);
    buttons.push_back(r);
  }
  auto onButton = [&](int x, int y) {
    for (const RECT& r : buttons) {
      if (x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom) return true;
    }
    return false;
  };

  int transparent = 0, partial = 0, opaque = 0;
  std::string mismatches;
  const bool shown = WaitUntil(
      [&] {
        std::vector<uint32_t> screen;
        if (!ReadScreen(area, screen)) return false;
        transparent = partial = opaque = 0;
        mismatches.clear();
        const int width = m_background.width;
        for (int y = 0; y < m_background.height; y += 7) {
          for (int x = (y * 5) % 11; x < width; x += 11) {
            if (onButton(x, y)) continue;
            const uint8_t* p = m_background.At(x, y);
            const uint32_t under = before[static_cast<size_t>(y) * width + x];
            const int a = p[3];
            (a == 0 ? transparent : a == 255 ? opaque : partial)++;
            auto blend = [&](int colour, int shift) {
              return (colour * a + static_cast<int>((under >> shift) & 0xFF) * (255 - a) + 127) / 255;
            };
            const uint32_t seen = screen[static_cast<size_t>(y) * width + x];
            if (!Near(seen, blend(p[0], 16), blend(p[1], 8), blend(p[2], 0), 4) && mismatches.size() < 400) {
              char line[96];
              snprintf(line, sizeof line, " (%d,%d) a=%d seen %06x", x, y, a, static_cast<unsigned>(seen));
              mismatches += line;
            }
          }
        }
        return mismatches.empty();
      },
      kTimeoutMs);
  EXPECT_TRUE(shown) << "pixels differ from the skin:" << mismatches;
  // The samples cover every kind of pixel of the picture.
  EXPECT_GT(transparent, 20);
  EXPECT_GT(partial, 20);
  EXPECT_GT(opaque, 1000);

  // Buttons are copied opaque: their pixels show the pictures' colour bytes.
  std::string buttonMismatches;
  const bool buttonsShown = WaitUntil(
      [&] {
        buttonMismatches.clear();
        for (size_t i = 0; i < std::size(kLinks); ++i) {
          const Picture& picture = m_buttonPictures[i];
          const RECT onScreen = WindowRectOf(Button(kLinks[i].type));
          std::vector<uint32_t> screen;
          if (!ReadScreen(onScreen, screen)) return false;
          for (int y = 0; y < picture.height; y += 3) {
            for (int x = 0; x < picture.width; x += 3) {
              const uint8_t* p = picture.At(x, y);
              if (!Near(screen[static_cast<size_t>(y) * picture.width + x], p[0], p[1], p[2], 2)) {
                buttonMismatches += " type " + std::to_string(kLinks[i].type) + " (" + std::to_string(x) +
                                    "," + std::to_string(y) + ")";
              }
            }
          }
        }
        return buttonMismatches.empty();
      },
      kTimeoutMs);
  EXPECT_TRUE(buttonsShown) << "button pixels differ:" << buttonMismatches;
}

// Dragged by a visible part of the picture that no button covers, then
// moved by the system: the controls layer stays over the client area.
TEST_F(LoginWindow, ControlsLayerFollowsDragsAndMoves) {
  ASSERT_TRUE(Start("login_move")) << "no login window";
  auto pairAt = [&](int left, int top) {
    const RECT skin = WindowRectOf(m_skin);
    const RECT companion = WindowRectOf(m_companion);
    const RECT client = ScreenClientRect(m_skin);
    return skin.left == left && skin.top == top && EqualRect(&companion, &client);
  };

  const POINT grip{300, 20};  // an opaque pixel of the picture's title strip
  ASSERT_EQ(m_background.At(grip.x, grip.y)[3], 255);
  const RECT start = WindowRectOf(m_skin);
  // Nothing else on the display (tests run side by side) covers the grip.
  const POINT onScreen{start.left + grip.x, start.top + grip.y};
  ASSERT_TRUE(WaitUntil(
      [&] {
        DWORD pid = 0;
        GetWindowThreadProcessId(WindowFromPoint(onScreen), &pid);
        return pid == m_launcher.Pid();
      },
      kTimeoutMs));
  // The skin window's move loop holds the capture while it follows the
  // pointer.
  auto moveLoopRuns = [&] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    return GetGUIThreadInfo(GetWindowThreadProcessId(m_skin, nullptr), &gui) && gui.hwndCapture == m_skin;
  };
  ASSERT_TRUE(DragFromTo(onScreen, POINT{onScreen.x + 90, onScreen.y - 45}, moveLoopRuns, kTimeoutMs))
      << "the press did not start a move";
  EXPECT_TRUE(WaitUntil([&] { return pairAt(start.left + 90, start.top - 45); }, kTimeoutMs))
      << RectText(WindowRectOf(m_skin)) << ", controls " << RectText(WindowRectOf(m_companion));

  const RECT dragged = WindowRectOf(m_skin);
  ASSERT_TRUE(SetWindowPos(m_skin, nullptr, dragged.left - 60, dragged.top + 35, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(WaitUntil([&] { return pairAt(dragged.left - 60, dragged.top + 35); }, kTimeoutMs))
      << RectText(WindowRectOf(m_companion)) << " vs " << RectText(ScreenClientRect(m_skin));

  // Buttons travel with the layer.
  RECT close = WindowRectOf(Button(3));
  MapWindowPoints(nullptr, m_companion, reinterpret_cast<POINT*>(&close), 2);
  EXPECT_EQ(close.left, kLinks[2].x);
  EXPECT_EQ(close.top, kLinks[2].y);
}

// Keys typed into the login window: function keys, Ctrl and Shift
// combinations are dropped and Enter and Esc reach their target as plain
// keys, so none of them ends the window, neither with the focus where the
// window opened nor with the focus on a button of the controls layer. Each
// round ends with a click on the close button, whose question shows that
// the keys before it were handled. (That a key was dropped rather than
// ignored by its target cannot be seen from outside; the in-process tests
// of the login window show it.)
TEST_F(LoginWindow, KeysNeverCloseIt) {
  ASSERT_TRUE(Start("login_keys")) << "no login window";
  ASSERT_TRUE(MakeForeground(m_skin, kTimeoutMs));
  const std::vector<KeyStroke> keys = {
      {VK_F5, {}},     {VK_F11, {}},    {'N', {VK_CONTROL}},     {'A', {VK_SHIFT}},
      {VK_RETURN, {}}, {VK_ESCAPE, {}}, {VK_RETURN, {VK_SHIFT}}, {VK_ESCAPE, {VK_CONTROL}}};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "focus as the window opened" : "focus on the close button");
    // The keys go to the focus of the foreground window, which must be
    // ours. After the first question the focus is back on the close button
    // that was pressed; before it, it is on the skin window or a control
    // of the layer, depending on which window the system activated last.
    HWND focus = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
          GUITHREADINFO gui{};
          gui.cbSize = sizeof gui;
          GetGUIThreadInfo(GetWindowThreadProcessId(m_skin, nullptr), &gui);
          focus = gui.hwndFocus;
          const bool ours = focus == m_skin || focus == m_companion || GetParent(focus) == m_companion;
          return ours && GetForegroundWindow() == gui.hwndActive && (round == 0 || focus == Button(3));
        },
        kTimeoutMs))
        << "focus on " << focus << " (" << ClassNameOf(focus) << ")";
    ASSERT_TRUE(SendKeyStrokes(keys));

    MessageBoxInfo box;
    ASSERT_TRUE(AskToClose(&box)) << "the close button did not ask";
    EXPECT_TRUE(IsWindowVisible(m_skin));
    EXPECT_TRUE(IsWindowVisible(m_companion));
    AnswerMessageBox(box.hwnd, IDCANCEL);
    ASSERT_TRUE(WaitForBoxToGo(box.hwnd));
  }
  // The second round's question came after its keys: they were handled and
  // none ended the window.
  EXPECT_FALSE(m_launcher.HasExited());
}

struct CloseCase {
  const char* name;
  const char* initname;  // GBK
  const char* exeName;   // UTF-8
  const char* caption;   // UTF-8
};

class LoginWindowClose : public LoginWindow, public ::testing::WithParamInterface<CloseCase> {};

// The close button asks closeMsg (OK and Cancel, Cancel preselected, owned
// by the controls layer); Cancel keeps both windows, OK ends the process
// with exit code 0 and nothing opens after the login window.
TEST_P(LoginWindowClose, AsksAndOnlyOkEnds) {
  const CloseCase& c = GetParam();
  ASSERT_TRUE(Start(std::string("login_close_") + c.name, c.initname, c.exeName)) << "no login window";

  MessageBoxInfo box;
  ASSERT_TRUE(AskToClose(&box)) << "no question";
  EXPECT_EQ(box.caption, c.caption);
  EXPECT_EQ(box.text, u8"确定要退出游戏吗？");
  EXPECT_EQ(GetWindow(box.hwnd, GW_OWNER), m_companion);
  EXPECT_NE(GetDlgItem(box.hwnd, IDOK), nullptr);
  EXPECT_NE(GetDlgItem(box.hwnd, IDCANCEL), nullptr);
  // Cancel preselected: the default push button.
  EXPECT_EQ(GetWindowLongW(GetDlgItem(box.hwnd, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(GetDlgItem(box.hwnd, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  AnswerMessageBox(box.hwnd, IDCANCEL);
  ASSERT_TRUE(WaitForBoxToGo(box.hwnd));
  EXPECT_FALSE(m_launcher.HasExited());
  EXPECT_TRUE(IsWindowVisible(m_skin));
  EXPECT_TRUE(IsWindowVisible(m_companion));

  // Asked again: the window went on after the Cancel.
  ASSERT_TRUE(AskToClose(&box)) << "no question the second time";
  AnswerMessageBox(box.hwnd, IDOK);
  std::vector<HWND> others;
  DWORD code = 1234;
  const bool exited = WaitUntil(
      [&] {
        for (HWND hwnd : m_launcher.TopLevelWindows()) {
          if (hwnd != m_skin && hwnd != m_companion && hwnd != box.hwnd &&
              std::find(others.begin(), others.end(), hwnd) == others.end()) {
            others.push_back(hwnd);
          }
        }
        return m_launcher.HasExited();
      },
      kTimeoutMs);
  ASSERT_TRUE(exited) << "still running after OK";
  ASSERT_TRUE(m_launcher.WaitForExit(0, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(others.empty()) << others.size() << " other window(s) appeared, e.g. "
                              << WindowTextUtf8(others[0]);
}

INSTANTIATE_TEST_SUITE_P(Captions, LoginWindowClose,
                         ::testing::Values(CloseCase{"initname", kInitnameGbk, "game.exe", u8"测试客户端"},
                                           CloseCase{"exe_name", "", "Game.Client.exe", "Game.Client"},
                                           // 誠 in GBK ends in the byte of '\': it separates nothing.
                                           CloseCase{"exe_name_trail_backslash", "", u8"誠.exe", u8"誠"}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LoginWindow, AltF4EndsTheProcess) {
  ASSERT_TRUE(Start("login_alt_f4")) << "no login window";
  ASSERT_TRUE(MakeForeground(m_skin, kTimeoutMs));
  ASSERT_TRUE(SendKeyStrokes({{VK_F4, {VK_MENU}}}));
  DWORD code = 1234;
  ASSERT_TRUE(m_launcher.WaitForExit(kTimeoutMs, &code)) << "still running after Alt+F4";
  EXPECT_EQ(code, 0u);
}

TEST_F(LoginWindow, MinimiseButtonMinimisesBothWindows) {
  ASSERT_TRUE(Start("login_minimise")) << "no login window";
  ASSERT_TRUE(ClickButton(2));
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(m_skin) && IsIconic(m_companion); }, kTimeoutMs))
      << "skin iconic " << IsIconic(m_skin) << ", controls iconic " << IsIconic(m_companion);
  // Restored from the taskbar, as a player would: the restore queues behind
  // whatever the button's press left to do, and both windows come back, so
  // the press ended nothing.
  PostMessageW(m_skin, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(
      WaitUntil([&] { return !IsIconic(m_skin) && IsWindowVisible(m_skin) && IsWindowVisible(m_companion); },
                kTimeoutMs))
      << "skin iconic " << IsIconic(m_skin) << ", controls visible " << IsWindowVisible(m_companion);
  EXPECT_FALSE(m_launcher.HasExited());
}

}  // namespace
