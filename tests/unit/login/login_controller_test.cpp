// The login window's behaviour against a fake view: what it builds and in
// which order, where building stops, the placeholder, the hand-off decision
// for each kind of navigation, and the close flows. The view logs every call
// the controller makes, so a test sees both what happened and what did not.
#include "login/login_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/launcher_config.h"

namespace {

class FakeView : public LoginView {
 public:
  std::vector<std::string> log;
  std::set<int> failingLinks;  // AddButton / AddPageArea fail for these [linkN]
  bool answerOk = false;
  QuestionText asked;
  // Called from inside AddPageArea, as an engine may report a navigation
  // while its view is being made.
  std::function<void()> duringArea;

  void SetTitle(const std::string& title) override { log.push_back("title " + title); }
  bool AddButton(const LoginControlPlan& button) override {
    log.push_back("button " + std::to_string(button.link));
    return failingLinks.count(button.link) == 0;
  }
  void StartUpdateCheck() override { log.push_back("update check"); }
  bool AddPageArea(const LoginControlPlan& area) override {
    log.push_back("area " + std::to_string(area.link) + " " + area.url);
    if (duringArea) duringArea();
    return failingLinks.count(area.link) == 0;
  }
  void ShowPageAreas() override { log.push_back("show areas"); }
  void Minimize() override { log.push_back("minimize"); }
  bool AskQuestion(const QuestionText& question) override {
    asked = question;
    log.push_back("ask");
    return answerOk;
  }
  void HandOver(const std::string& gameUrl) override { log.push_back("hand over " + gameUrl); }
  void Close() override { log.push_back("close"); }
};

using Log = std::vector<std::string>;

// [global] with `global` lines, then one [linkN] per entry of `links`:
// "b" a close button (type 3), "a" a page area (type 4) on
// http://login.test/<n>.html, "x" a link of type 5 (builds nothing).
struct LoginFixture {
  LauncherConfig config;
  FakeView view;

  explicit LoginFixture(const std::string& links, const std::string& global = "") {
    std::string text =
        "[global]\ntitle=T\ngameheader=launcher-game:\ncloseMsg=Leave?\nloginCenterColor=77\n" + global +
        "linkCount=" + std::to_string(links.size()) + "\n";
    for (size_t i = 0; i < links.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      const int type = links[i] == 'b' ? 3 : links[i] == 'a' ? 4 : 5;
      text += "[link" + n + "]\ntype=" + std::to_string(type) + "\nx=1\ny=2\nwidth=30\nheight=40\nurl=" +
              (type == 4 ? "http://login.test/" + n + ".html" : "") + "\n";
    }
    EXPECT_TRUE(config.LoadConfigData(text.data(), text.size()) && config.ParseConfig());
  }
  LoginController Controller(LoginUrlForm form = LoginUrlForm::AsWritten) {
    return LoginController(config, view, form, "C:\\games\\Game.Client.exe");
  }
};

TEST(LoginController, BuildsTitleAndButtonsFirstThenTheUpdateCheckAndThePageAreas) {
  LoginFixture f("bxaba");
  LoginController login(f.config, f.view, LoginUrlForm::AsWritten, "");
  login.Build();
  EXPECT_EQ(f.view.log, (Log{"title T", "button 1", "button 4"}));
  ASSERT_NE(login.Placeholder(), nullptr);
  EXPECT_EQ(login.Placeholder()->link, 5);  // the last area
  EXPECT_EQ(login.PlaceholderColor(), 77);
  f.view.log.clear();
  login.BuildPageAreas();
  login.BuildPageAreas();  // once
  EXPECT_EQ(f.view.log,
            (Log{"update check", "area 3 http://login.test/3.html", "area 5 http://login.test/5.html"}));
}

// A button that cannot be built stops the building: the areas before it are
// still made (the last of them takes the placeholder), none after it. An
// area that cannot be made stops the areas after it.
TEST(LoginController, StopsBuildingAtTheFirstControlThatFails) {
  const struct {
    const char* links;
    std::set<int> failing;
    Log built;
    int placeholderLink;  // 0: none
  } cases[] = {
      {"abab", {2}, {"title T", "button 2", "update check", "area 1 http://login.test/1.html"}, 1},
      {"baa", {1}, {"title T", "button 1", "update check"}, 0},
      {"aaa",
       {2},
       {"title T", "update check", "area 1 http://login.test/1.html", "area 2 http://login.test/2.html"},
       3},
      {"x", {}, {"title T", "update check"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.links);
    LoginFixture f(c.links);
    f.view.failingLinks = c.failing;
    LoginController login = f.Controller();
    login.Build();
    EXPECT_EQ(login.Placeholder() ? login.Placeholder()->link : 0, c.placeholderLink);
    login.BuildPageAreas();
    EXPECT_EQ(f.view.log, c.built);
  }
}

TEST(LoginController, TheFirstCompleteDocumentShowsTheAreasOnceAndEndsThePlaceholder) {
  LoginFixture f("aa");
  LoginController login = f.Controller();
  login.Build();
  login.BuildPageAreas();
  f.view.log.clear();
  login.OnDocumentComplete();
  login.OnDocumentComplete();
  EXPECT_EQ(f.view.log, (Log{"show areas"}));
  EXPECT_EQ(login.Placeholder(), nullptr);
  EXPECT_TRUE(login.PageShown());
}

struct NavigationCase {
  const char* name;
  const char* global;  // more [global] lines
  const char* url;
  bool topLevel;
  const char* frameDocument;
  bool allowed;
  const char* handedOver;  // nullptr: no hand-off
};

TEST(LoginController, JudgesEachNavigationOfTheFirstArea) {
  const NavigationCase cases[] = {
      {"no marker", "", "http://login.test/next.html", true, "", true, nullptr},
      {"marker at the start", "", "launcher-game:http://game.test/play", true, "", true,
       "http://game.test/play"},
      {"marker inside", "", "http://login.test/?launcher-game:", true, "", true,
       "http://login.test/?launcher-game:"},
      {"marker twice", "", "launcher-game:http://g.test/?launcher-game:x", true, "", true,
       "http://g.test/?launcher-game:x"},
      {"no web page", "", "launcher-game:javascript:alert(1)", true, "", true, nullptr},
      {"letter case differs", "", "Launcher-Game:http://game.test/", true, "", true, nullptr},
      {"frame of the login host", "", "launcher-game:http://game.test/", false,
       "http://login.test/signin.html", true, "http://game.test/"},
      {"frame of another host", "", "launcher-game:http://game.test/", false, "http://ads.test/ad.html", true,
       nullptr},
      {"frame of an unknown document", "", "launcher-game:http://game.test/", false, "", true, nullptr},
      {"frame of a bridge host", "bridgeHosts=ads.test\n", "launcher-game:http://game.test/", false,
       "http://ads.test/ad.html", true, "http://game.test/"},
      {"game host not listed", "handOffHosts=*.game.test\n", "launcher-game:http://other.test/", true, "",
       false, nullptr},
      {"game host listed", "handOffHosts=*.game.test\n", "launcher-game:http://s1.game.test/", true, "", true,
       "http://s1.game.test/"},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoginFixture f("a", c.global);
    LoginController login = f.Controller();
    login.Build();
    login.BuildPageAreas();
    f.view.log.clear();
    EXPECT_EQ(login.OnNavigating(c.url, c.topLevel, c.frameDocument), c.allowed);
    const Log handOff = c.handedOver ? Log{std::string("hand over ") + c.handedOver, "close"} : Log{};
    EXPECT_EQ(f.view.log, handOff);
    EXPECT_EQ(login.HandedOver(), c.handedOver != nullptr);
  }
}

TEST(LoginController, AfterTheHandOffNothingIsJudgedAndNothingClosesAgain) {
  LoginFixture f("ab", "handOffHosts=game.test\n");
  LoginController login = f.Controller();
  login.Build();
  login.BuildPageAreas();
  ASSERT_TRUE(login.OnNavigating("launcher-game:http://game.test/1", true));
  f.view.log.clear();
  f.view.answerOk = true;
  EXPECT_TRUE(login.OnNavigating("launcher-game:http://game.test/2", true));
  EXPECT_TRUE(login.OnNavigating("launcher-game:http://refused.test/", true));
  login.OnUpdateReady();
  login.OnCloseCommand();
  login.OnCloseRequested();
  EXPECT_EQ(f.view.log, Log{});
}

// An engine that reports parsed URLs writes the scheme in lower case: the
// header is looked for as such an engine writes it.
TEST(LoginController, LooksForTheHeaderAsTheEngineWritesUrls) {
  for (const LoginUrlForm form : {LoginUrlForm::AsWritten, LoginUrlForm::ParsedScheme}) {
    LoginFixture f("a", "gameheader=Launcher-Game:\n");
    LoginController login = f.Controller(form);
    login.Build();
    login.BuildPageAreas();
    EXPECT_TRUE(login.OnNavigating("launcher-game:http://game.test/", true));
    EXPECT_EQ(login.HandedOver(), form == LoginUrlForm::ParsedScheme);
    EXPECT_EQ(login.IsHandOffMarker("launcher-game:http://game.test/"), form == LoginUrlForm::ParsedScheme);
  }
}

// An empty gameheader matches every URL: the first web page the area opens
// is the game.
TEST(LoginController, AnEmptyHeaderHandsOverTheFirstWebPage) {
  LoginFixture f("a", "gameheader=\n");
  LoginController login = f.Controller();
  login.Build();
  login.BuildPageAreas();
  EXPECT_TRUE(login.OnNavigating("about:blank", true));
  EXPECT_FALSE(login.HandedOver());
  EXPECT_TRUE(login.OnNavigating("http://login.test/1.html", true));
  EXPECT_EQ(f.view.log.back(), "close");
  EXPECT_TRUE(login.HandedOver());
}

// A hand-off reported while the first area is being made (an engine that
// navigates at once) ends the building: no second area is made.
TEST(LoginController, AHandOffWhileTheFirstAreaIsMadeStopsTheBuilding) {
  LoginFixture f("aa", "gameheader=\n");
  LoginController login = f.Controller();
  f.view.duringArea = [&] { login.OnNavigating("http://login.test/1.html", true); };
  login.Build();
  login.BuildPageAreas();
  EXPECT_EQ(f.view.log, (Log{"title T", "update check", "area 1 http://login.test/1.html",
                             "hand over http://login.test/1.html", "close"}));
}

TEST(LoginController, TheCloseButtonAsksAndClosesOnlyOnOk) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    LoginFixture f("b");
    f.view.answerOk = ok;
    LoginController login = f.Controller();
    login.OnCloseCommand();
    EXPECT_EQ(f.view.log, ok ? (Log{"ask", "close"}) : Log{"ask"});
    EXPECT_EQ(f.view.asked.text, "Leave?");
    EXPECT_EQ(f.view.asked.caption, "Game.Client");  // no initname: the executable's name
  }
  LoginFixture named("b", "initname=MyGame\n");
  LoginController login = named.Controller();
  login.OnCloseCommand();
  EXPECT_EQ(named.view.asked.caption, "MyGame");
}

TEST(LoginController, TheOtherWaysOutCloseOnce) {
  LoginFixture f("b");
  LoginController login = f.Controller();
  login.OnMinimizeCommand();
  login.OnUpdateReady();
  login.OnCloseRequested();
  login.OnUpdateReady();
  EXPECT_EQ(f.view.log, (Log{"minimize", "close"}));
}

// An update ready before the window is on screen ends it before any page
// area is made, and no check starts a second time.
TEST(LoginController, ClosedBeforeThePageAreasItMakesNone) {
  LoginFixture f("a");
  LoginController login = f.Controller();
  login.Build();
  login.OnCloseRequested();
  login.BuildPageAreas();
  EXPECT_EQ(f.view.log, (Log{"title T", "close"}));
}

}  // namespace
