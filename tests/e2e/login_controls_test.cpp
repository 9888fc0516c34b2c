// The login window of the sample skin against launcher-pack's preview: the
// real controls (the children of the controls layer) must lie exactly where
// the preview draws them, measured like the preview from the picture's
// corner, and the layer must start kLoginControlsInset inside that corner,
// the constant the preview is built on. The window gets its inset from the
// system at run time; this is where the constant is held to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "e2e_support.h"
#include "game_window_driver.h"
#include "png_probe.h"
#include "preview_scene.h"
#include "process_driver.h"
#include "screen_input.h"
#include "skin/skin_rules.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr int kFirstAreaId = 150;   // + the number of page areas before it
constexpr int kButtonIdBase = 200;  // + the link type

// "id (left, top, width x height)", the rectangle as the preview describes it.
std::string Control(int id, const Rect& r) { return std::to_string(id) + " " + DescribeRect(r); }

std::string Joined(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What the preview draws for this configuration and the sample's pictures.
std::vector<LoginControlPlace> PreviewPlaces(const std::string& configText) {
  LauncherConfig config;
  if (!config.LoadConfigData(configText.data(), configText.size()) || !config.ParseConfig()) return {};
  const PictureSize sizes = [](const std::string& name, Size& size) {
    const std::string bytes = SampleSkinFile(name);
    PngProbe probe;
    if (!ProbePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), probe)) return false;
    size = Size{probe.width, probe.height};
    return true;
  };
  return LoginControlPlaces(ComputeLoginScene(config, sizes));
}

class LoginControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL))); }

  // The skin window (layered, no owner) and the controls layer it owns,
  // once the page area exists and the layer lies over the client area.
  bool FindSettledPair() {
    m_skin = m_layer = nullptr;
    for (HWND hwnd : m_launcher.TopLevelWindows()) {
      if (!GetWindow(hwnd, GW_OWNER) && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) m_skin = hwnd;
    }
    for (HWND hwnd : m_launcher.TopLevelWindows()) {
      if (m_skin && GetWindow(hwnd, GW_OWNER) == m_skin && GetDlgItem(hwnd, kFirstAreaId)) m_layer = hwnd;
    }
    if (!m_skin || !m_layer) return false;
    const RECT layer = WindowRectOf(m_layer);
    const RECT client = ScreenClientRect(m_skin);
    return EqualRect(&layer, &client) != FALSE;
  }

  DrivenProcess m_launcher;
  HWND m_skin = nullptr;
  HWND m_layer = nullptr;
};

TEST_F(LoginControlsTest, LieWhereThePreviewDrawsThem) {
  // No update server: nothing but the window is wanted here.
  const std::string config = SampleConfigWith(SAMPLE_SKIN_DIR, {{"server", ""}, {"firstUrl", ""}});
  const std::vector<LoginControlPlace> places = PreviewPlaces(config);
  // The sample: buttons of link1, 2, 3 and 5, the page area of link4.
  ASSERT_EQ(places.size(), 5u);

  const std::string dir = ScratchDir("login_controls_preview");
  const std::string exe = dir + "\\game.exe";
  ASSERT_TRUE(WriteLauncher(exe, MakeArchive(SampleSkinArchive(config))));
  // The stand-in browser plays no scenario and writes no log in this test.
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", nullptr);
  SetEnvironmentVariableW(L"STAND_IN_BROWSER_LOG", nullptr);
  ASSERT_TRUE(m_launcher.Start(exe, dir)) << "error " << m_launcher.StartError();
  ASSERT_TRUE(WaitUntil([this] { return FindSettledPair(); }, kTimeoutMs)) << "no settled login window";

  const RECT picture = WindowRectOf(m_skin);  // the window has the picture's place and size
  const RECT client = ScreenClientRect(m_skin);
  EXPECT_EQ(client.left - picture.left, kLoginControlsInset);
  EXPECT_EQ(client.top - picture.top, kLoginControlsInset);
  EXPECT_EQ(picture.right - client.right, kLoginControlsInset);
  EXPECT_EQ(picture.bottom - client.bottom, kLoginControlsInset);

  std::vector<std::string> expected;
  int areas = 0;
  for (const LoginControlPlace& p : places) {
    const int id = p.type == 4 ? kFirstAreaId + areas++ : kButtonIdBase + p.type;
    expected.push_back(Control(id, p.rect));
  }
  std::vector<std::string> real;
  for (HWND child = GetWindow(m_layer, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT r = WindowRectOf(child);
    real.push_back(Control(GetDlgCtrlID(child), Rect{r.left - picture.left, r.top - picture.top,
                                                     r.right - picture.left, r.bottom - picture.top}));
  }
  EXPECT_EQ(Joined(real), Joined(expected));
}

}  // namespace
