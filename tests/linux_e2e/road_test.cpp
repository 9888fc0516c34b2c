// The road of one game on the Linux launcher with real pages in WebKitGTK:
// the login page hands over from its own script, the game window opens on
// exactly the handed URL, the game page's JsCallClient("7") is answered
// through its ClientCallJs, command 6 changes the drawn title, an
// advertising frame from another host is refused, a function key never
// reaches the page, and command 1 ends the launcher. Watched from outside: the page reports what
// it sees by requesting URLs of the test's server.
#include <gtest/gtest.h>

#include <dirent.h>
#include <net/if.h>

#include <fstream>

#include "launcher_process.h"
#include "page_server.h"
#include "skin_pictures.h"
#include "x_session.h"

namespace {

constexpr char kTitle[] = u8"星陨传说";
constexpr int kTitleBand = 27;               // the sample skin's top piece height
const Pixel kTitleColour{0xF0, 0xD4, 0x8A};  // titleColor 9098480 (0x008AD4F0)

// The hand-off from the page's own script, once it has loaded.
const char kLoginPage[] = R"(<html><body><script>
window.onload = function () {
  setTimeout(function () {
    location.href = 'launcher-game:' + location.origin + '/game.html?user=e2e&zone=2';
  }, 50);
};
</script></body></html>)";

// The game page reports its address, every ClientCallJs call, and asks for
// the identity at once; a click asks for the title and the identity again;
// the key q closes the client. The advertising frame comes from another
// loopback address (AD_ORIGIN).
const char kGamePage[] = R"(<html><body style="margin:0;height:100%;background:#102030">
<iframe src="AD_ORIGIN/ad.html" width="200" height="80"></iframe>
<script>
var replies = 0;
function report(path) { new Image().src = path; }
function ClientCallJs() {
  var args = [];
  for (var i = 0; i < arguments.length; i++) args.push(encodeURIComponent(arguments[i]));
  replies++;
  report('/got?n=' + replies + '&args=' + args.join('|'));
}
report('/href?' + encodeURIComponent(location.href));
window.external.JsCallClient('7');
document.onclick = function () {
  window.external.JsCallClient('6', 'abc', '');
  window.external.JsCallClient('7');
};
document.onkeydown = function (e) {
  report('/key?' + e.key);
  if (e.key === 'q') window.external.JsCallClient('1');
};
</script></body></html>)";

// Tries to close the client and to change its title, then says it did.
const char kAdPage[] = R"(<html><body><script>
window.external.JsCallClient('6', 'ad', '');
window.external.JsCallClient('1');
new Image().src = '/ad-called';
</script></body></html>)";

// The hardware address the report must carry, written as the report writes
// it (00-1a-2b-3c-4d-5e): that of the first network interface in the
// system's order (by interface index) that is not a loopback one and has a
// six-byte address; zeros when there is none.
std::string FirstHardwareAddress() {
  long firstIndex = -1;
  std::string first = "00-00-00-00-00-00";
  DIR* dir = opendir("/sys/class/net");
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string base = "/sys/class/net/" + name + "/";
    long index = -1;
    long length = 0;
    unsigned long flags = 0;
    std::string address;
    std::ifstream(base + "ifindex") >> index;
    std::ifstream(base + "addr_len") >> length;
    std::ifstream(base + "flags") >> std::hex >> flags;
    std::ifstream(base + "address") >> address;
    if (index < 0 || length != 6 || (flags & IFF_LOOPBACK) || address.size() != 17) continue;
    if (firstIndex >= 0 && index > firstIndex) continue;
    for (char& c : address)
      if (c == ':') c = '-';
    firstIndex = index;
    first = address;
  }
  if (dir) closedir(dir);
  return first;
}

// The rightmost column of the title band drawn in the title colour.
int TitleExtent(const Screenshot& shot, const WindowInfo& window) {
  int right = -1;
  for (int y = window.y; y < window.y + kTitleBand; ++y)
    for (int x = window.x; x < window.x + window.width / 2; ++x)
      if (Near(shot.At(x, y), kTitleColour, 24) && x > right) right = x;
  return right;
}

// In the players' locale and in the plain one.
class LinuxRoad : public ::testing::TestWithParam<const char*> {};

TEST_P(LinuxRoad, FromTheLoginPageToTheBridgeAndOut) {
  PageServer server("127.0.0.1");
  PageServer adServer("127.0.0.2");
  ASSERT_NE(server.Port(), 0);
  ASSERT_NE(adServer.Port(), 0) << "127.0.0.2 cannot be bound";
  std::string game = kGamePage;
  game.replace(game.find("AD_ORIGIN"), 9, adServer.Origin());
  server.Serve("/login.html", kLoginPage);
  server.Serve("/game.html", game);
  server.Serve("/ip", "<html>your address: [1.2.3.4] here</html>\n");
  adServer.Serve("/ad.html", kAdPage);

  ScratchDir folder;
  ASSERT_TRUE(CopySampleSkin(folder / "skin", server.Origin(), {"ipLookupUrl=" + server.Origin() + "/ip"}));
  ASSERT_TRUE(PackLauncher(folder / "skin", folder / "game"));
  LauncherProcess launcher;
  launcher.SetLocale(GetParam());
  ASSERT_TRUE(launcher.Start(folder / "game", folder));

  // The hand-off: the game page is opened on exactly the handed URL, in a
  // window over the whole work area, and the login window is gone.
  const std::string handed = server.Origin() + "/game.html?user=e2e&zone=2";
  std::string href;
  ASSERT_TRUE(server.WaitForRequest("/href?", &href)) << launcher.StandardError();
  EXPECT_EQ(UrlDecode(href.substr(6)), handed);
  WindowInfo window;
  ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kTitle, &window));
  EXPECT_EQ(window.width, kScreenWidth);
  EXPECT_EQ(window.height, kScreenHeight);
  EXPECT_EQ(Desktop().WindowsOf(launcher.Pid()).size(), 1u);
  EXPECT_EQ(server.CountRequests("/game.html"), 1u);

  // JsCallClient("7") is answered through ClientCallJs with the texts 5 and
  // "hardware address,external address,from".
  std::string got;
  ASSERT_TRUE(server.WaitForRequest("/got?n=1&", &got));
  const std::string args = UrlDecode(got.substr(got.find("args=") + 5));
  EXPECT_EQ(args, "5|" + FirstHardwareAddress() + ",1.2.3.4,sample");

  // The advertising frame called before the click below; the click's own
  // reply comes after everything the frame asked.
  ASSERT_TRUE(adServer.WaitForRequest("/ad-called"));
  Screenshot before;
  ASSERT_TRUE(WaitUntil([&] { return before.Take() && TitleExtent(before, window) > 0; }));
  const int titleBefore = TitleExtent(before, window);
  Desktop().MoveTo(window.x + window.width / 2, window.y + window.height / 2);
  Desktop().Key("F3");  // bound to nothing in the sample skin
  Desktop().Click(window.x + window.width / 2, window.y + window.height / 2);
  ASSERT_TRUE(server.WaitForRequest("/got?n=2&"));

  // Command 6 drew the longer title; the frame's commands did nothing (the
  // client is still there), and F3 did not reach the page.
  Screenshot after;
  EXPECT_TRUE(WaitUntil([&] { return after.Take() && TitleExtent(after, window) > titleBefore + 10; }))
      << "title extent before " << titleBefore << ", after " << TitleExtent(after, window);
  EXPECT_TRUE(launcher.Running());
  EXPECT_EQ(Desktop().WindowsOf(launcher.Pid()).size(), 1u);
  EXPECT_EQ(server.CountRequests("/game.html"), 1u);
  EXPECT_EQ(server.CountRequests("/key?F3"), 0u);

  // Command 1: the game window ends, and with it the launcher, which takes
  // its web process module with it.
  Desktop().Key("q");
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(&code));
  EXPECT_EQ(code, 0);
  DIR* run = opendir((folder / "run").c_str());
  int left = 0;
  while (dirent* entry = run ? readdir(run) : nullptr)
    left += std::string(entry->d_name).rfind("launcher-web-", 0) == 0;
  if (run) closedir(run);
  EXPECT_EQ(left, 0) << "the bridge module's folder stayed";
}

INSTANTIATE_TEST_SUITE_P(Locales, LinuxRoad, ::testing::Values(kPlayersLocale, kPlainLocale),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return LocaleTestName(info.param);
                         });

}  // namespace
