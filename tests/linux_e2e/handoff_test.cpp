// The hand-off on the Linux launcher with real pages, against the pages
// that must not choose the game: a frame of another host inside the login
// page that navigates itself to a marker URL of its own is not taken (the
// login page goes on and can still hand over), the operator's own sign-in
// frame is, and with [global] handOffHosts set a marker URL that leads to
// any other host is refused even from the login page itself.
#include <gtest/gtest.h>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

constexpr char kTitle[] = u8"星陨传说";

// A login page with one frame (FRAME_URL); a message "go" from any frame
// makes the page itself hand over to game.html of its own host.
const char kLoginPage[] = R"(<html><body>
<iframe src="FRAME_URL" width="200" height="80"></iframe>
<script>
window.onmessage = function (e) {
  if (e.data === 'go') location.href = 'launcher-game:' + location.origin + '/game.html';
};
</script></body></html>)";

// The frame navigates itself to a page of its own host with the marker in
// its query, as a frame that wants to choose the game would.
const char kSelfHandingFrame[] = R"(<html><body><script>
setTimeout(function () { location.href = location.origin + '/evilgame.html?launcher-game:'; }, 50);
</script></body></html>)";

// Says where it is shown (in a frame or as the top page), then lets the
// login page go on.
const char kEvilGame[] = R"(<html><body><script>
new Image().src = '/evil?top=' + (window.top === window ? 1 : 0);
if (window.top !== window) top.postMessage('go', '*');
</script></body></html>)";

const char kGamePage[] = R"(<html><body><script>
new Image().src = '/game-shown?' + encodeURIComponent(location.href);
</script></body></html>)";

// The operator's sign-in frame hands over by navigating itself to a game
// URL of its host that carries the marker. (WebKit sends no Referer to the
// marker's own scheme, so "launcher-game:URL" from a frame cannot be traced
// to its document, and only the page itself can hand over that way.)
const char kSignInFrame[] = R"(<html><body><script>
setTimeout(function () { location.href = location.origin + '/game.html?from=frame&launcher-game:'; }, 50);
</script></body></html>)";

// A login page that sends no Referer with its navigations hands over from
// its own script; it must still be taken (an https page sends none to the
// marker's scheme either).
const char kQuietLoginPage[] = R"(<html><head><meta name="referrer" content="no-referrer"></head>
<body><script>
setTimeout(function () { location.href = 'launcher-game:' + location.origin + '/game.html?quiet=1'; }, 50);
</script></body></html>)";

// A login page that first tries a game on GAME_ORIGIN, then (once it has
// seen that it is still there) one on its own host.
const char kTwoGamesLoginPage[] = R"(<html><body><script>
setTimeout(function () { location.href = 'launcher-game:GAME_ORIGIN/game.html'; }, 50);
setTimeout(function () {
  new Image().src = '/still-here';
  location.href = 'launcher-game:' + location.origin + '/game.html?listed=1';
}, 500);
</script></body></html>)";

std::string WithFrame(const std::string& frameUrl) {
  std::string page = kLoginPage;
  page.replace(page.find("FRAME_URL"), 9, frameUrl);
  return page;
}

TEST(LinuxHandOff, AFrameOfAnotherHostCannotChooseTheGame) {
  PageServer server("127.0.0.1");
  PageServer adServer("127.0.0.2");
  ASSERT_NE(adServer.Port(), 0) << "127.0.0.2 cannot be bound";
  server.Serve("/login.html", WithFrame(adServer.Origin() + "/frame.html"));
  server.Serve("/game.html", kGamePage);
  adServer.Serve("/frame.html", kSelfHandingFrame);
  adServer.Serve("/evilgame.html", kEvilGame);
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window)) << launcher.StandardError();

  // The frame's navigation went on as any other (the page showed in the
  // frame), and the login page handed over its own game afterwards.
  std::string evil;
  ASSERT_TRUE(adServer.WaitForRequest("/evil?", &evil)) << launcher.StandardError();
  EXPECT_EQ(evil, "/evil?top=0") << "the frame's page was opened as the game";
  std::string shown;
  ASSERT_TRUE(server.WaitForRequest("/game-shown?", &shown)) << launcher.StandardError();
  EXPECT_EQ(UrlDecode(shown.substr(12)), server.Origin() + "/game.html");
  EXPECT_EQ(adServer.CountRequests("/evil?"), 1u);
}

// The game URL the game window showed.
std::string ShownGame(PageServer& server) {
  std::string shown;
  if (!server.WaitForRequest("/game-shown?", &shown)) return "(no game shown)";
  return UrlDecode(shown.substr(12));
}

TEST(LinuxHandOff, TheOperatorsOwnSignInFrameHandsOver) {
  PageServer server("127.0.0.1");
  server.Serve("/login.html", WithFrame("/signin.html"));
  server.Serve("/signin.html", kSignInFrame);
  server.Serve("/game.html", kGamePage);
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window)) << launcher.StandardError();
  EXPECT_EQ(ShownGame(server), server.Origin() + "/game.html?from=frame&launcher-game:")
      << launcher.StandardError();
}

TEST(LinuxHandOff, ALoginPageThatSendsNoReferrerStillHandsOver) {
  PageServer server("127.0.0.1");
  server.Serve("/login.html", kQuietLoginPage);
  server.Serve("/game.html", kGamePage);
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window)) << launcher.StandardError();
  EXPECT_EQ(ShownGame(server), server.Origin() + "/game.html?quiet=1") << launcher.StandardError();
}

TEST(LinuxHandOff, HandOffHostsRefuseAGameOnAnyOtherHost) {
  PageServer server("127.0.0.1");
  PageServer other("127.0.0.2");
  ASSERT_NE(other.Port(), 0) << "127.0.0.2 cannot be bound";
  std::string login = kTwoGamesLoginPage;
  login.replace(login.find("GAME_ORIGIN"), 11, other.Origin());
  server.Serve("/login.html", login);
  server.Serve("/game.html", kGamePage);
  other.Serve("/game.html", kGamePage);
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window, {"handOffHosts=127.0.0.1"}))
      << launcher.StandardError();
  // The first marker opened nothing and left the login page where it was.
  ASSERT_TRUE(server.WaitForRequest("/still-here")) << launcher.StandardError();
  EXPECT_EQ(ShownGame(server), server.Origin() + "/game.html?listed=1");
  EXPECT_EQ(other.CountRequests("/"), 0u);
}

}  // namespace
