// What a page cannot make the Linux launcher do, tried as an ad would from
// a frame of another host (127.0.0.2) inside the operator's page, in both
// windows, with no click: write a file (an attachment, a type the view
// cannot show, a link with a download attribute), open the print dialog;
// and what a file dropped on the window cannot do: replace the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "launcher_process.h"
#include "page_server.h"
#include "skin/skin_rules.h"
#include "x_session.h"
#include "xdnd_drop.h"

namespace {

struct Host {
  const char* name;
  bool game;  // the game window (firstUrl) or the login window's page
};
const Host kHosts[] = {{"game page", true}, {"login page", false}};

// The operator's page: the ad's frame (AD: the ad's origin) in its top-left
// corner, and a heartbeat (/tick) while the page runs.
const char kOperatorsPage[] = R"(<html><body style="margin:0;height:100%;background:#102030">
<iframe src="AD/ad.html" style="width:100px;height:60px;border:0"></iframe>
<script>var n = 0; setInterval(function () { new Image().src = '/tick?n=' + (++n); }, 100);</script>
</body></html>)";

// One launcher with an ad in its page.
class AdRun {
 public:
  // The operator's page as game.html (the game window's firstUrl) or as the
  // sample's login.html, the ad's frame running adScript.
  bool Start(const Host& host, const std::string& adScript) {
    std::string page = kOperatorsPage;
    page.replace(page.find("AD/"), 2, m_ad.Origin());
    m_site.Serve(host.game ? "/game.html" : "/login.html", page);
    m_ad.Serve("/ad.html", "<html><body><script>" + adScript + "</script></body></html>");
    std::vector<std::string> global;
    if (host.game) global.push_back("firstUrl=" + m_site.Origin() + "/game.html");
    return StartSampleLauncher(m_site.Origin(), m_folder, m_launcher, &m_window, global) &&
           m_ad.WaitForRequest("/ad.html");
  }

  // The operator's page goes on beating after whatever came before.
  bool PageRunsOn() const {
    const size_t now = m_site.CountRequests("/tick");
    return WaitUntil([&] { return m_site.CountRequests("/tick") >= now + 3; });
  }

  // The centre of the page area, below the ad's frame.
  void PageCentre(bool game, int* x, int* y) const {
    if (game) {
      *x = m_window.x + m_window.width / 2;
      *y = m_window.y + m_window.height / 2;
    } else {  // the sample's [link4]: 236 x 256 at (440, 124)
      *x = m_window.x + kLoginControlsInset + 440 + 118;
      *y = m_window.y + kLoginControlsInset + 124 + 128;
    }
  }

  PageServer m_site{"127.0.0.1"};
  PageServer m_ad{"127.0.0.2"};
  ScratchDir m_folder;
  LauncherProcess m_launcher;
  WindowInfo m_window;
};

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

// Three ways a frame starts a download without a click: a hidden frame
// loading an attachment (as text, and as a page the view could show), a
// frame loading a type the view cannot show, and a scripted click on a
// link with a download attribute. Both attachments are named as a file the
// player already has in the download folder and in the home folder.
const char kDownloadingAd[] = R"(
function frame(src) {
  var f = document.createElement('iframe');
  f.src = src;
  document.body.appendChild(f);
}
frame('/payload.txt');
frame('/payload.html');
frame('/setup.bin');
var a = document.createElement('a');
a.href = '/payload.txt?link';
a.download = 'payload.txt';
document.body.appendChild(a);
a.click();
)";

TEST(LinuxPageActions, DownloadsWithoutAClickWriteNothing) {
  for (const Host& host : kHosts) {
    SCOPED_TRACE(host.name);
    AdRun run;  // a launcher of its own for each window
    const char kPlayers[] = "the player's own file\n";
    std::filesystem::create_directories(run.m_folder / "Downloads");
    WriteText(run.m_folder / "Downloads/payload.txt", kPlayers);
    WriteText(run.m_folder / "payload.txt", kPlayers);
    const std::string attachment = "Content-Disposition: attachment; filename=\"payload.txt\"\r\n";
    run.m_ad.Serve("/payload.txt", "written by the ad\n", attachment);
    run.m_ad.Serve("/payload.html", "<html>written by the ad</html>", attachment);
    run.m_ad.Serve("/setup.bin", "MZ written by the ad");
    ASSERT_TRUE(run.Start(host, kDownloadingAd)) << run.m_launcher.StandardError();

    ASSERT_TRUE(run.m_ad.WaitForRequest("/payload.txt"));
    ASSERT_TRUE(run.m_ad.WaitForRequest("/payload.html"));
    ASSERT_TRUE(run.m_ad.WaitForRequest("/setup.bin"));
    EXPECT_TRUE(run.PageRunsOn());
    EXPECT_TRUE(run.m_launcher.Running());

    EXPECT_EQ(ReadText(run.m_folder / "Downloads/payload.txt"), kPlayers);
    EXPECT_EQ(ReadText(run.m_folder / "payload.txt"), kPlayers);
    EXPECT_EQ(Names(run.m_folder / "Downloads"), std::set<std::string>{"payload.txt"});
    for (const std::string& name : Names(run.m_folder.Path())) {
      const bool ours = name.find("payload") != std::string::npos ||
                        name.find("setup") != std::string::npos || name.find("download") != std::string::npos;
      EXPECT_TRUE(!ours || name == "payload.txt") << name << " appeared in the home folder";
    }
  }
}

TEST(LinuxPageActions, PrintFromAFrameOpensNoDialog) {
  for (const Host& host : kHosts) {
    SCOPED_TRACE(host.name);
    AdRun run;
    // Asked again and again, as after every Cancel.
    ASSERT_TRUE(
        run.Start(host, "for (var i = 0; i < 3; ++i) window.print(); new Image().src = '/after-print';"))
        << run.m_launcher.StandardError();
    ASSERT_TRUE(run.m_ad.WaitForRequest("/after-print"));
    EXPECT_TRUE(run.PageRunsOn());
    const std::vector<WindowInfo> windows = Desktop().WindowsOf(run.m_launcher.Pid());
    ASSERT_EQ(windows.size(), 1u) << (windows.empty() ? "" : windows.back().title);
    EXPECT_EQ(windows[0].id, run.m_window.id);
    EXPECT_TRUE(Desktop().ShownPopups().empty());
  }
}

TEST(LinuxPageActions, AFileDroppedOnThePageDoesNotReplaceIt) {
  for (const Host& host : kHosts) {
    SCOPED_TRACE(host.name);
    AdRun run;
    ASSERT_TRUE(run.Start(host, "")) << run.m_launcher.StandardError();
    ASSERT_TRUE(run.m_site.WaitForRequest("/tick"));
    // A local page that reports to the test when it runs.
    const std::string dropped = run.m_folder / "dropped.html";
    WriteText(dropped, "<html><body style='background:#ff0000'><script>new Image().src = '" +
                           run.m_site.Origin() + "/dropped-page-ran';</script></body></html>");
    int x = 0, y = 0;
    run.PageCentre(host.game, &x, &y);
    DropOutcome outcome;
    ASSERT_TRUE(DropData(run.m_window.id, x, y, "text/uri-list", "file://" + dropped + "\r\n", &outcome));
    EXPECT_TRUE(outcome.statusSeen) << "the drop never reached the window";
    // The window says it took nothing; the page goes on and the file never
    // runs.
    EXPECT_FALSE(outcome.finished && outcome.succeeded) << "the window took the file";

    EXPECT_TRUE(run.PageRunsOn()) << "the page was replaced";
    EXPECT_EQ(run.m_site.CountRequests("/dropped-page-ran"), 0u);
    EXPECT_TRUE(run.m_launcher.Running());
  }
}

// What the refusal leaves alone: plain text dragged from another program
// into a text field of the page.
TEST(LinuxPageActions, PlainTextDroppedIntoATextFieldReachesThePage) {
  PageServer server("127.0.0.1");
  server.Serve("/game.html", R"page(<html><body style="margin:0;height:100%">
<textarea style="width:100%;height:100%;border:0"
  oninput="new Image().src = '/text?' + encodeURIComponent(this.value)"></textarea></body></html>)page");
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartSampleLauncher(server.Origin(), folder, launcher, &window,
                                  {"firstUrl=" + server.Origin() + "/game.html"}))
      << launcher.StandardError();
  ASSERT_TRUE(server.WaitForRequest("/game.html"));
  DropOutcome outcome;
  // The page may still be loading when the first drop comes: drop again
  // until the page has its text.
  EXPECT_TRUE(WaitUntil([&] {
    DropData(window.id, window.x + window.width / 2, window.y + window.height / 2, "text/plain;charset=utf-8",
             "dropped words", &outcome);
    return server.CountRequests("/text?dropped%20words") > 0;
  })) << "the page got no text";
  EXPECT_TRUE(outcome.accepted && outcome.succeeded);
}

}  // namespace
