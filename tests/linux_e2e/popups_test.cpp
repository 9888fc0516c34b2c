// What the game page's new windows, links to other schemes and script
// dialogs do in the Linux launcher: new windows and mailto: links reach the
// desktop (the recorder registered as its browser and mail program) after a
// click only, the game page stays where it is, and dialogs carry the game
// window's title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

constexpr char kSecret[] = "SID4711secret";

// The sample launcher started on origin/game.html?sid=<secret>.
bool StartOnGamePage(PageServer& server, const ScratchDir& folder, LauncherProcess& launcher,
                     WindowInfo* window) {
  InstallRecordingBrowser(folder);
  return StartSampleLauncher(server.Origin(), folder, launcher, window,
                             {"firstUrl=" + server.Origin() + "/game.html?sid=" + kSecret}) &&
         server.WaitForRequest("/loaded");
}

void ClickPage(const WindowInfo& window) {
  Desktop().Click(window.x + window.width / 2, window.y + window.height / 2);
}

TEST(LinuxPopups, WindowOpenAfterAClickReachesTheDesktopsBrowserAndWithoutOneNothing) {
  PageServer server("127.0.0.1");
  server.Serve("/game.html", R"(<html><body style="margin:0;height:100%"><script>
function report(what) { new Image().src = '/' + what; }
var base = location.origin;
var unasked = window.open(base + '/unasked');
report('loaded?' + (unasked === null));
document.onclick = function () {
  var answers = [window.open(base + '/plain'), window.open(base + '/blank', '_blank'),
                 window.open(base + '/pay', 'pay', 'width=600,height=500'),
                 window.open('mailto:nobody@example.com')];
  report('opened?' + answers.map(function (w) { return w === null; }).join(','));
};
</script></body></html>)");
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartOnGamePage(server, folder, launcher, &window)) << launcher.StandardError();
  EXPECT_TRUE(server.WaitForRequest("/loaded?true"));

  ClickPage(window);
  std::string answers;
  ASSERT_TRUE(server.WaitForRequest("/opened", &answers));
  EXPECT_EQ(answers, "/opened?true,true,true,true");  // the guide's "no window"
  ASSERT_TRUE(WaitForOpened(folder, 3)) << launcher.StandardError();
  // The open before any click and the mailto: window never reached the
  // recorder: the web ones came after the first, in order.
  EXPECT_EQ(Opened(folder), (std::vector<std::string>{server.Origin() + "/plain", server.Origin() + "/blank",
                                                      server.Origin() + "/pay"}));
  EXPECT_EQ(server.CountRequests("/unasked"), 0u);
}

TEST(LinuxPopups, MailtoAfterAClickReachesTheDesktopWithoutOneIsDroppedAndThePageStays) {
  PageServer server("127.0.0.1");
  // The page's own frames of in-page schemes keep loading.
  server.Serve("/game.html", R"(<html><body style="margin:0;height:100%">
<a id="mail" href="mailto:support@example.com?subject=pay"
   style="display:block;position:absolute;left:0;top:0;right:0;bottom:0"></a>
<iframe id="f" style="display:none"></iframe>
<script>
function report(what) { new Image().src = '/' + what; }
var frames = [];
window.onmessage = function (e) { frames.push(e.data); if (frames.length === 3) report('frames?' + frames.sort().join(',')); };
var say = function (name) { return '<script>parent.postMessage("' + name + '", "*")</' + 'script>'; };
function frame(attributes) {
  var f = document.createElement('iframe');
  for (var key in attributes) f[key] = attributes[key];
  f.style.display = 'none';
  document.body.appendChild(f);
}
frame({src: 'data:text/html,<p>a b</p>' + say('data')});
frame({srcdoc: say('srcdoc')});
frame({src: URL.createObjectURL(new Blob([say('blob')], {type: 'text/html'}))});
// Without a click: the top document and a frame try a mailto: of their own.
document.getElementById('f').src = 'mailto:frame@example.com';
location.href = 'mailto:unasked@example.com';
document.onkeydown = function (e) { report('key?' + e.key); };
setTimeout(function () { report('loaded'); }, 0);
</script></body></html>)");
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartOnGamePage(server, folder, launcher, &window)) << launcher.StandardError();
  EXPECT_TRUE(server.WaitForRequest("/frames?blob,data,srcdoc"));

  ClickPage(window);
  ASSERT_TRUE(WaitForOpened(folder, 1)) << launcher.StandardError();
  EXPECT_EQ(Opened(folder), std::vector<std::string>{"mailto:support@example.com?subject=pay"});
  // Still the game page: it hears the next key, and it was not loaded again.
  Desktop().Key("k");
  EXPECT_TRUE(server.WaitForRequest("/key?k"));
  EXPECT_EQ(server.CountRequests("/game.html"), 1u);
}

// The dialog windows of the launcher besides the game window.
std::vector<WindowInfo> DialogsOf(pid_t pid, unsigned long gameWindow) {
  std::vector<WindowInfo> dialogs;
  for (const WindowInfo& shown : Desktop().WindowsOf(pid)) {
    if (shown.id != gameWindow) dialogs.push_back(shown);
  }
  return dialogs;
}

// Waits for the one dialog, checks its caption and answers it with key.
void AnswerDialog(const LauncherProcess& launcher, const WindowInfo& game, const std::string& key) {
  std::vector<WindowInfo> dialogs;
  ASSERT_TRUE(WaitUntil([&] { return (dialogs = DialogsOf(launcher.Pid(), game.id)).size() == 1; }));
  const WindowInfo& dialog = dialogs.front();
  EXPECT_EQ(dialog.title, game.title);
  EXPECT_EQ(dialog.title.find(kSecret), std::string::npos);
  EXPECT_EQ(dialog.title.find("127.0.0.1"), std::string::npos);
  Desktop().MoveTo(dialog.x + dialog.width / 2, dialog.y + 5);
  Desktop().Key(key);
  // The next dialog may show at once: this one is gone when its window is.
  const unsigned long answered = dialog.id;
  ASSERT_TRUE(WaitUntil([&] {
    for (const WindowInfo& shown : DialogsOf(launcher.Pid(), game.id))
      if (shown.id == answered) return false;
    return true;
  }));
}

TEST(LinuxPopups, ScriptDialogsCarryTheGameWindowsTitleAndAnswerThePage) {
  PageServer server("127.0.0.1");
  server.Serve("/game.html", R"(<html><body style="margin:0;height:100%"><script>
function report(what) { new Image().src = '/' + what; }
report('loaded');
var step = 0;
document.onclick = function () {
  ++step;
  if (step === 1) { alert('hello ' + location.href); report('alerted'); }
  if (step === 2) report('confirmed?' + confirm('sure?') + ',' + confirm('again?'));
  if (step === 3) report('prompted?' + prompt('name?', 'abc') + ',' + prompt('more?', 'x'));
};
</script></body></html>)");
  ScratchDir folder;
  LauncherProcess launcher;
  WindowInfo window;
  ASSERT_TRUE(StartOnGamePage(server, folder, launcher, &window)) << launcher.StandardError();
  ASSERT_FALSE(window.title.empty());

  ClickPage(window);
  AnswerDialog(launcher, window, "Return");
  EXPECT_TRUE(server.WaitForRequest("/alerted"));

  ClickPage(window);
  AnswerDialog(launcher, window, "Return");
  AnswerDialog(launcher, window, "Escape");
  EXPECT_TRUE(server.WaitForRequest("/confirmed?true,false"));

  ClickPage(window);
  AnswerDialog(launcher, window, "Return");
  AnswerDialog(launcher, window, "Escape");
  EXPECT_TRUE(server.WaitForRequest("/prompted?abc,null"));
}

}  // namespace
