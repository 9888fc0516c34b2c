// The login window in this process, on a configuration made in memory: the
// link buttons the controls layer builds, the key filters of both layers
// with the real keyboard state, and the close and minimise commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/archive_image_win.h"
#include "login/login_controls_dlg_win.h"
#include "login/login_skin_dlg_win.h"
#include "platform/message_loop_win.h"
#include "png_for_tests.h"
#include "skin/skin_button_win.h"
#include "skin_test_support.h"
#include "win_test_support.h"

namespace {

const char kTitleGbk[] = "\xd0\xc7\xd4\xc9\xb4\xab\xcb\xb5";  // 星陨传说
const char kCloseMsgGbk[] = "\xc8\xb7\xb6\xa8\xd2\xaa\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7\xc2\xf0\xa3\xbf";
const char kInitnameGbk[] = "\xb2\xe2\xca\xd4\xbf\xcd\xbb\xa7\xb6\xcb";  // 测试客户端

struct LinkSpec {
  int type;
  int x, y;
  const char* url;  // null: no url key
};

std::string ConfigText(const std::vector<LinkSpec>& links) {
  std::string text = std::string("[global]\r\ntitle=") + kTitleGbk + "\r\ncloseMsg=" + kCloseMsgGbk +
                     "\r\ninitname=" + kInitnameGbk +
                     "\r\ngameheader=game:\r\nlinkCount=" + std::to_string(links.size()) + "\r\n";
  for (size_t i = 0; i < links.size(); ++i) {
    const LinkSpec& l = links[i];
    text += "[link" + std::to_string(i + 1) + "]\r\ntype=" + std::to_string(l.type) +
            "\r\nx=" + std::to_string(l.x) + "\r\ny=" + std::to_string(l.y) +
            "\r\nwidth=100\r\nheight=80\r\n";
    if (l.url) text += std::string("url=") + l.url + "\r\n";
  }
  return text;
}

std::string SolidPng(int width, int height, Rgba colour) {
  return EncodeRgbaPng(width, height, std::vector<Rgba>(static_cast<size_t>(width * height), colour));
}

// Each picture number gets its own colours and size.
Rgba NormalColour(int n) { return Rgba{static_cast<uint8_t>(40 * n), 20, 200, 255}; }
Rgba DownColour(int n) { return Rgba{20, static_cast<uint8_t>(30 * n), 90, 255}; }
int PictureWidth(int n) { return 20 + 4 * n; }
int PictureHeight(int n) { return 10 + n; }

void AddPictures(std::map<std::string, std::string>& files, int n, bool withDown = true) {
  const std::string base = "config/" + std::to_string(n);
  files[base + "_n.png"] = SolidPng(PictureWidth(n), PictureHeight(n), NormalColour(n));
  if (withDown) files[base + "_d.png"] = SolidPng(PictureWidth(n), PictureHeight(n), DownColour(n));
}

uint32_t Argb(Rgba c) { return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// The login skin window, recording the keys dispatched to it.
class SpySkin : public CLoginSkinDlg {
 public:
  using CLoginSkinDlg::CLoginSkinDlg;
  std::vector<WPARAM> keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back(wParam);
    return CLoginSkinDlg::WindowProc(message, wParam, lParam);
  }
};

std::vector<std::string> g_opened;
void RecordOpen(HWND, const char* url) { g_opened.push_back(url); }

class LoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opened.clear();
    m_previousOpener = SetLinkOpener(&RecordOpen);
  }
  void TearDown() override {
    m_skin.reset();
    SetLinkOpener(m_previousOpener);
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    DrainMessages();
  }

  // Opens the login window (modeless) on the files; main1.png is added.
  void Open(std::map<std::string, std::string> files) {
    files["config/main1.png"] = SolidPng(320, 240, Rgba{10, 20, 30, 255});
    m_archive = std::make_unique<ArchiveConfig>(files);
    ASSERT_TRUE(m_archive->ok());
    Gdiplus::Image* background = nullptr;
    ASSERT_TRUE(LoadArchiveGdiImage(m_archive->config(), "config/main1.png", &background));
    m_skin =
        std::make_unique<SpySkin>(std::unique_ptr<Gdiplus::Image>(background), nullptr, m_archive->config());
    ASSERT_TRUE(m_skin->Create());
    m_skin->ShowWindow(SW_SHOW);
    ASSERT_NE(controls(), nullptr);
  }
  CLoginControlsDlg* controls() const { return m_skin->GetLoginControls(); }
  const std::vector<std::unique_ptr<CSkinButton>>& buttons() const { return controls()->GetButtons(); }

  std::unique_ptr<ArchiveConfig> m_archive;
  std::unique_ptr<SpySkin> m_skin;
  LinkOpener m_previousOpener = nullptr;
};

std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = L"";
  GetWindowTextW(hwnd, text, 256);
  return text;
}

// Buttons for types 1 to 3 at their places with their section's pictures;
// other types (but 4, the html area) build nothing but use up their number;
// ids are 200 + type.
TEST_F(LoginWindowTest, BuildsTheLinkButtons) {
  std::map<std::string, std::string> files;
  files["config/cg.txt"] = ConfigText({{1, 5, 6, "http://127.0.0.1/?a=1;b=2"},
                                       {0, 0, 0, ""},
                                       {5, 0, 0, ""},
                                       {2, 100, 8, nullptr},
                                       {3, 140, 8, ""},
                                       {6, 10, 50, "http://127.0.0.1/login"},
                                       {1, 20, 150, ""}});
  for (int n : {1, 4, 5, 7}) AddPictures(files, n);
  Open(files);

  struct Want {
    UINT id;
    int n;  // picture number = link section
    int x, y;
    const char* url;
  };
  const Want wants[] = {{201, 1, 5, 6, "http://127.0.0.1/?a=1&b=2"},
                        {202, 4, 100, 8, "_blank"},  // the url key's default
                        {203, 5, 140, 8, ""},
                        {201, 7, 20, 150, ""}};
  ASSERT_EQ(buttons().size(), std::size(wants));
  for (size_t i = 0; i < std::size(wants); ++i) {
    const Want& w = wants[i];
    const CSkinButton& button = *buttons()[i];
    SCOPED_TRACE("button " + std::to_string(i));
    EXPECT_EQ(GetDlgCtrlID(button.m_hWnd), static_cast<int>(w.id));
    EXPECT_EQ(GetParent(button.m_hWnd), controls()->m_hWnd);
    EXPECT_EQ(GetWindowLongW(button.m_hWnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongW(button.m_hWnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    RECT r;
    GetWindowRect(button.m_hWnd, &r);
    MapWindowPoints(nullptr, controls()->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, w.x);
    EXPECT_EQ(r.top, w.y);
    EXPECT_EQ(r.right - r.left, PictureWidth(w.n));
    EXPECT_EQ(r.bottom - r.top, PictureHeight(w.n));
    EXPECT_EQ(DibPixel(button.GetNormalImage(), 0, 0), Argb(NormalColour(w.n)));
    EXPECT_EQ(DibPixel(button.GetDownImage(), 0, 0), Argb(DownColour(w.n)));
    EXPECT_EQ(button.GetOverImage(), nullptr);
    EXPECT_EQ(button.GetLinkUrl(), w.url);
    EXPECT_EQ(button.GetLinkType(), w.id - 200);
  }
  EXPECT_EQ(TextOf(m_skin->m_hWnd), L"星陨传说");
  EXPECT_EQ(TextOf(controls()->m_hWnd), L"星陨传说");
  EXPECT_TRUE(m_archive->reports().empty());
}

// A missing pressed picture: the button whose window exists stays (without
// pictures), nothing after it is built, and the message is shown once.
TEST_F(LoginWindowTest, MissingPictureStopsTheBuilding) {
  std::map<std::string, std::string> files;
  files["config/cg.txt"] = ConfigText({{1, 5, 6, ""}, {3, 40, 6, ""}, {2, 80, 6, ""}});
  AddPictures(files, 1);
  AddPictures(files, 2, false);
  AddPictures(files, 3);
  Open(files);
  ASSERT_EQ(buttons().size(), 2u);
  EXPECT_NE(buttons()[0]->GetNormalImage(), nullptr);
  EXPECT_EQ(buttons()[1]->GetNormalImage(), nullptr);
  EXPECT_EQ(GetDlgCtrlID(buttons()[1]->m_hWnd), 203);
  EXPECT_EQ(controls()->GetDlgItem(202), nullptr);
  EXPECT_EQ(m_archive->reports(), std::vector<std::string>{u8"读取图片失败"});
}

// Keys queued for the skin window or a control of the controls layer, with
// Ctrl, Shift and Caps Lock set in this thread's real keyboard state, go
// through the message loop's filter walk as the login window's loop does.
struct KeyCase {
  const char* name;
  WPARAM key;
  bool ctrl, shift, capsLock;
  bool atButton;     // aimed at the close button instead of the skin window
  bool consumed;     // the filters took it (dropped or handled by the dialog)
  bool reachesSkin;  // dispatched to the skin window's procedure
};

class LoginKeyFilter : public LoginWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LoginKeyFilter, DropsOrPassesTheKey) {
  const KeyCase& c = GetParam();
  std::map<std::string, std::string> files;
  files["config/cg.txt"] = ConfigText({{3, 40, 6, ""}});
  AddPictures(files, 1);
  Open(files);
  ASSERT_EQ(buttons().size(), 1u);

  BYTE state[256] = {};
  if (c.ctrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
  if (c.shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  if (c.capsLock) state[VK_CAPITAL] = 0x01;
  ASSERT_TRUE(SetKeyboardState(state));
  // Whatever the opening queued (paints included) is handled first.
  PumpUntil([] { return false; }, 100);

  HWND target = c.atButton ? buttons()[0]->m_hWnd : m_skin->m_hWnd;
  ASSERT_TRUE(PostMessageW(target, WM_KEYDOWN, c.key, 1));
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, target, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  const bool consumed = RoutePreTranslateMessage(&msg);
  if (!consumed) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(consumed, c.consumed);
  EXPECT_EQ(!m_skin->keys.empty() && m_skin->keys.back() == c.key, c.reachesSkin);
  // Nothing ends the login window.
  PumpUntil([] { return false; }, 50);
  EXPECT_TRUE(m_skin->IsWindow());
  EXPECT_TRUE(controls()->IsWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LoginKeyFilter,
    ::testing::Values(KeyCase{"F5", VK_F5, false, false, false, false, true, false},
                      KeyCase{"F11", VK_F11, false, false, false, false, true, false},
                      KeyCase{"CtrlN", 'N', true, false, false, false, true, false},
                      KeyCase{"ShiftA", 'A', false, true, false, false, true, false},
                      // Caps Lock is not Shift: the dialog's own processing
                      // takes the key and hands it to the window.
                      KeyCase{"CapsLockA", 'A', false, false, true, false, true, true},
                      KeyCase{"Enter", VK_RETURN, false, false, false, false, false, true},
                      KeyCase{"Esc", VK_ESCAPE, false, false, false, false, false, true},
                      // Through the controls layer's filter and the skin's.
                      KeyCase{"EnterAtButton", VK_RETURN, false, false, false, true, false, false},
                      KeyCase{"EscAtButton", VK_ESCAPE, false, false, false, true, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Alt+F4 is a system key, which no filter takes: the system's close
// command ends the login window.
TEST_F(LoginWindowTest, AltF4ClosesTheLoginWindow) {
  std::map<std::string, std::string> files;
  files["config/cg.txt"] = ConfigText({{3, 40, 6, ""}});
  AddPictures(files, 1);
  Open(files);
  ASSERT_TRUE(PostMessageW(m_skin->m_hWnd, WM_SYSKEYDOWN, VK_F4, 1 | (KF_ALTDOWN << 16)));
  EXPECT_TRUE(PumpUntil([&] { return !m_skin->IsWindow(); }, 3000));
  EXPECT_FALSE(controls()->IsWindow());
}

// A press and release at the button's corner (the pointer is put there
// first, as the pressed look follows the real pointer).
void Press(HWND button) {
  RECT r;
  GetWindowRect(button, &r);
  SetCursorPos(r.left + 2, r.top + 2);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

TEST_F(LoginWindowTest, CloseAsksAndOnlyOkCloses) {
  std::map<std::string, std::string> files;
  files["config/cg.txt"] = ConfigText({{3, 40, 6, ""}, {2, 80, 6, ""}});
  AddPictures(files, 1);
  AddPictures(files, 2);
  Open(files);
  HWND close = controls()->GetDlgItem(203);
  ASSERT_NE(close, nullptr);
  {
    MessageBoxAnswerer answer(IDCANCEL);
    Press(close);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(answer.caption(), L"测试客户端");
    EXPECT_EQ(answer.text(), L"确定要退出游戏吗？");
  }
  EXPECT_TRUE(m_skin->IsWindow());
  EXPECT_TRUE(controls()->IsWindow());
  {
    MessageBoxAnswerer answer(IDOK);
    Press(close);
    EXPECT_TRUE(answer.answered());
  }
  EXPECT_FALSE(m_skin->IsWindow());
  EXPECT_FALSE(controls()->IsWindow());
}

TEST_F(LoginWindowTest, MinimiseMinimisesBothWindowsAfterOpeningItsLink) {
  std::map<std::string, std::string> files;
  files["config/cg.txt"] = ConfigText({{2, 80, 6, nullptr}});
  AddPictures(files, 1);
  Open(files);
  HWND minimise = controls()->GetDlgItem(202);
  ASSERT_NE(minimise, nullptr);
  Press(minimise);
  EXPECT_TRUE(IsIconic(m_skin->m_hWnd));
  EXPECT_TRUE(IsIconic(controls()->m_hWnd));
  EXPECT_EQ(g_opened, std::vector<std::string>{"_blank"});
}

}  // namespace
