// The game page's script bridge against a frame that keeps a function of
// another document: an advertising frame from another host makes a hidden
// about:blank iframe, keeps that iframe's JsCallClient, points the iframe at
// the game's host (a page that is not even there) and then calls what it
// kept. The function belonged to the about:blank document, not to the game
// host's: the client does nothing (it keeps running, does not restart, the
// script link stays), while the game page's own calls are still answered.
#include <gtest/gtest.h>

#include "launcher_process.h"
#include "page_server.h"
#include "skin_pictures.h"
#include "x_session.h"

namespace {

// Every reply is reported; a message from the ad ("done") makes the page
// ask for the identity once more, which is answered only after everything
// the ad sent before (the bridge's messages keep their order).
const char kGamePage[] = R"(<html><body style="margin:0;height:100%">
<iframe src="AD_ORIGIN/ad.html" width="200" height="80"></iframe>
<script>
var replies = 0;
function ClientCallJs() { replies++; new Image().src = '/got?n=' + replies; }
window.external.JsCallClient('7');
window.onmessage = function (e) { if (e.data === 'done') window.external.JsCallClient('7'); };
</script></body></html>)";

const char kAdPage[] = R"(<html><body><script>
var frame = document.createElement('iframe');
frame.style.display = 'none';
document.body.appendChild(frame);
var fn = frame.contentWindow.external && frame.contentWindow.external.JsCallClient;
new Image().src = '/kept?' + typeof fn;
frame.onload = function () {
  // The first load may be that of about:blank; the game host's page is the
  // one the ad cannot look into.
  if (frame.contentDocument) return;
  fn('6', 'ad', '');
  fn('4', location.origin + '/phish-pay.html', '');
  fn('2');
  fn('1');
  new Image().src = '/ad-called';
  top.postMessage('done', '*');
};
frame.src = 'GAME_ORIGIN/not-here.html';
</script></body></html>)";

TEST(LinuxBridge, AFunctionKeptFromAReplacedDocumentDoesNothing) {
  PageServer server("127.0.0.1");
  PageServer adServer("127.0.0.2");
  ASSERT_NE(server.Port(), 0);
  ASSERT_NE(adServer.Port(), 0) << "127.0.0.2 cannot be bound";
  std::string game = kGamePage;
  game.replace(game.find("AD_ORIGIN"), 9, adServer.Origin());
  std::string ad = kAdPage;
  ad.replace(ad.find("GAME_ORIGIN"), 11, server.Origin());
  server.Serve("/game.html", game);
  server.Serve("/ip", "[1.2.3.4]\n");
  adServer.Serve("/ad.html", ad);
  ScratchDir folder;
  InstallRecordingBrowser(folder);
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(
      server.Origin(), folder, launcher, &window,
      {"firstUrl=" + server.Origin() + "/game.html", "ipLookupUrl=" + server.Origin() + "/ip"}))
      << launcher.StandardError();

  // The ad did keep a function and called it once its iframe showed the
  // game host's page.
  ASSERT_TRUE(adServer.WaitForRequest("/kept?function")) << "the ad found no function to keep";
  ASSERT_TRUE(server.WaitForRequest("/not-here.html"));
  ASSERT_TRUE(adServer.WaitForRequest("/ad-called")) << launcher.StandardError();
  // The game's own call after the ad's is answered: the client neither
  // ended nor restarted on the way.
  ASSERT_TRUE(server.WaitForRequest("/got?n=2")) << launcher.StandardError();

  // The sample's type-12 button ([gamebutton7]: x -202, y 2, 56 x 22) of a
  // maximized window still opens the skin's own link.
  Desktop().Click(window.x + window.width - 202 + 28, window.y + 2 + 11);
  ASSERT_TRUE(WaitForOpened(folder, 1)) << launcher.StandardError();
  EXPECT_EQ(Opened(folder), (std::vector<std::string>{server.Origin() + "/index.html?from=client&tab=pay"}));
  EXPECT_TRUE(launcher.Running());
  EXPECT_EQ(server.CountRequests("/game.html"), 1u) << "the client restarted";
  EXPECT_EQ(Desktop().WindowsOf(launcher.Pid()).size(), 1u);
}

}  // namespace
