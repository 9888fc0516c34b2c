// What the Linux launcher hands to the player's desktop and what it keeps
// from the page: buttons open their links with the desktop's default web
// browser (here a recorder registered as the handler of http links in the
// run's own XDG folders), command 4 replaces the link of the game window's
// type-12 button, and the login window drops keys before the page sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "launcher_process.h"
#include "page_server.h"
#include "skin/skin_rules.h"
#include "skin_pictures.h"
#include "x_session.h"

namespace {

TEST(LinuxLinks, LoginButtonsOpenTheirLinksWithTheDesktopsBrowser) {
  PageServer server("127.0.0.1");
  server.Serve("/login.html", "<html><body></body></html>");
  ScratchDir folder;
  InstallRecordingBrowser(folder);
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window)) << launcher.StandardError();

  // [link1] WEBSITE and [link5] REGISTER, at their (x, y) inside the frame.
  const int inset = kLoginControlsInset;
  Desktop().Click(window.x + inset + 34 + 56, window.y + inset + 402 + 14);
  ASSERT_TRUE(WaitForOpened(folder, 1)) << launcher.StandardError();
  Desktop().Click(window.x + inset + 154 + 56, window.y + inset + 402 + 14);
  ASSERT_TRUE(WaitForOpened(folder, 2));
  EXPECT_EQ(Opened(folder), (std::vector<std::string>{server.Origin() + "/index.html",
                                                      server.Origin() + "/index.html#register"}));
}

TEST(LinuxLinks, CommandFourReplacesTheLinkOfTheScriptLinkButton) {
  PageServer server("127.0.0.1");
  server.Serve("/game.html", R"(<html><body style="margin:0;height:100%"><script>
// The bridge's messages are handled in the order the page sends them: the
// reply to the 7 after the 4 says the 4 has been done.
function ClientCallJs() { new Image().src = '/asked'; }
document.onkeydown = function (e) {
  if (e.key !== 'p') return;
  window.external.JsCallClient('4', location.origin + '/pay?vip=1', '');
  window.external.JsCallClient('7');
};
</script></body></html>)");
  server.Serve("/ip", "[1.2.3.4]\n");
  ScratchDir folder;
  InstallRecordingBrowser(folder);
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(
      server.Origin(), folder, launcher, &window,
      {"firstUrl=" + server.Origin() + "/game.html", "ipLookupUrl=" + server.Origin() + "/ip"}))
      << launcher.StandardError();
  ASSERT_TRUE(server.WaitForRequest("/game.html"));

  // The sample's type-12 button ([gamebutton7]: x -202, y 2, 56 x 22) of a
  // maximized window, counted from its right edge.
  const int buttonX = window.x + window.width - 202 + 28, buttonY = window.y + 2 + 11;
  Desktop().Click(buttonX, buttonY);
  ASSERT_TRUE(WaitForOpened(folder, 1));
  // The page asks for the new link; the button opens it from then on.
  Desktop().MoveTo(window.x + window.width / 2, window.y + window.height / 2);
  Desktop().Key("p");
  ASSERT_TRUE(server.WaitForRequest("/asked"));
  Desktop().Click(buttonX, buttonY);
  ASSERT_TRUE(WaitForOpened(folder, 2));
  EXPECT_EQ(Opened(folder), (std::vector<std::string>{server.Origin() + "/index.html?from=client&tab=pay",
                                                      server.Origin() + "/pay?vip=1"}));
}

TEST(LinuxLoginKeys, FunctionKeysAndKeysWithCtrlOrShiftNeverReachThePage) {
  PageServer server("127.0.0.1");
  server.Serve("/login.html", R"(<html><body style="margin:0;height:100%"><script>
var n = 0;
document.onkeydown = function (e) { new Image().src = '/key?n=' + (++n) + '&k=' + encodeURIComponent(e.key); };
</script></body></html>)");
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window)) << launcher.StandardError();
  ASSERT_TRUE(server.WaitForRequest("/login.html"));

  // The page area ([link4] at 440, 124), clicked to give it the keys.
  const int areaX = window.x + kLoginControlsInset + 440 + 100,
            areaY = window.y + kLoginControlsInset + 124 + 100;
  Screenshot shot;
  ASSERT_TRUE(WaitUntil([&] {
    return shot.Take() && Near(shot.At(areaX, areaY), Pixel{255, 255, 255}, 2);
  })) << "the page area never showed the page";
  Desktop().Click(areaX, areaY);
  for (const char* key : {"F5", "shift+a", "ctrl+n", "F11", "b", "Return"}) Desktop().Key(key);
  // Enter passes on to the page: once it is there, every key before it has
  // been decided.
  ASSERT_TRUE(server.WaitForRequest("/key?n=2&"));
  ASSERT_TRUE(server.WaitForRequest("/key?n=1&"));
  std::map<int, std::string> keys;  // in the page's order (requests may overtake each other)
  for (const std::string& r : server.Requests())
    if (r.rfind("/key?n=", 0) == 0) keys[std::atoi(r.c_str() + 7)] = UrlDecode(r.substr(r.find("&k=") + 3));
  EXPECT_EQ(keys, (std::map<int, std::string>{{1, "b"}, {2, "Enter"}}));
  EXPECT_EQ(server.CountRequests("/login.html"), 1u) << "F5 reloaded the page";
}

}  // namespace
