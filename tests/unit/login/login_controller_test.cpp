// The login window's behaviour against a fake view: what it builds and in
// which order, where building stops, the placeholder, the hand-off decision
// for each kind of navigation, and the close flows. The view logs every call
// the controller makes, so a test sees both what happened and what did not.
#include "login/login_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/launcher_config.h"

namespace {

// A page area: logs what the controller asks of it into the view's log, and
// keeps the events the controller gave it, so a test can play the engine.
class FakePage final : public PageHost {
 public:
  FakePage(std::vector<std::string>& log, int link, PageHostEvents& events)
      : m_log(log), m_link(std::to_string(link)), events(events) {}
  void Navigate(const GbkText& url) override {
    m_log.push_back("load " + m_link + " " + url.bytes);
    if (duringLoad) duringLoad(events);
  }
  std::u16string TopUrl() override { return {}; }
  void Place(const PageArea&) override {}
  void Show(bool shown) override { m_log.push_back((shown ? "show " : "hide ") + m_link); }
  void RedrawNow() override {}
  bool CallFunction(const char*, const std::vector<GbkText>&) override { return false; }
  void ClearBrowsingData() override {}

 private:
  std::vector<std::string>& m_log;
  const std::string m_link;

 public:
  PageHostEvents& events;
  // Called from inside Navigate, as the system control reports the
  // navigation it begins from inside that call.
  std::function<void(PageHostEvents&)> duringLoad;
};

class FakeView : public LoginView {
 public:
  std::vector<std::string> log;
  std::vector<std::unique_ptr<FakePage>> pages;
  std::set<int> failingLinks;  // AddButton / AddPageArea fail for these [linkN]
  bool answerOk = false;
  QuestionText asked;
  // Called from inside AddPageArea, as an engine may report a navigation
  // while its view is being made.
  std::function<void()> duringArea;

  void SetTitle(const GbkText& title) override { log.push_back("title " + title.bytes); }
  bool AddButton(const LoginControlPlan& button) override {
    log.push_back("button " + std::to_string(button.link));
    return failingLinks.count(button.link) == 0;
  }
  void StartUpdateCheck() override { log.push_back("update check"); }
  PageHost* AddPageArea(const LoginControlPlan& area, PageHostEvents& events) override {
    log.push_back("area " + std::to_string(area.link));
    pages.push_back(std::make_unique<FakePage>(log, area.link, events));
    if (duringArea) duringArea();
    return failingLinks.count(area.link) == 0 ? pages.back().get() : nullptr;
  }
  void PageAreasShown(const LoginControlPlan* placeholder) override {
    log.push_back("areas shown " + std::to_string(placeholder ? placeholder->link : 0));
  }
  // The system code page's conversion of an ASCII address; a character
  // beyond it becomes '?', as the system's own conversion writes it.
  GbkText PageAddress(const std::u16string& url) override {
    std::string bytes;
    for (const char16_t c : url) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return GbkText(bytes);
  }
  void Minimize() override { log.push_back("minimize"); }
  bool AskQuestion(const QuestionText& question) override {
    asked = question;
    log.push_back("ask");
    return answerOk;
  }
  void HandOver(const GbkText& gameUrl) override { log.push_back("hand over " + gameUrl.bytes); }
  void Close() override {
    log.push_back("close");
    if (duringClose) duringClose();
  }
  std::function<void()> duringClose;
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
  EXPECT_EQ(f.view.log, (Log{"update check", "area 3", "load 3 http://login.test/3.html", "area 5",
                             "load 5 http://login.test/5.html"}));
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
      {"abab", {2}, {"title T", "button 2", "update check", "area 1", "load 1 http://login.test/1.html"}, 1},
      {"baa", {1}, {"title T", "button 1", "update check"}, 0},
      {"aaa", {2}, {"title T", "update check", "area 1", "load 1 http://login.test/1.html", "area 2"}, 3},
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
  // Every area, then the view repaints where the placeholder was.
  EXPECT_EQ(f.view.log, (Log{"show 1", "show 2", "areas shown 2"}));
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
  EXPECT_EQ(f.view.log,
            (Log{"title T", "update check", "area 1", "hand over http://login.test/1.html", "close"}));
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

// The page areas' events as their hosts report them (page_host.h): the first
// area's reach the hand-off rule, each kind of frame mapped as the hosts
// place it (an engine that cannot place a navigation reports the document
// that started it, which then stands for the frame's); the second area's
// pages go where they go.
TEST(LoginController, JudgesTheFirstAreasHostEventsAndLetsTheOthersGo) {
  const struct {
    const char* name;
    int area;  // 0: the first, 1: the second
    FrameKind frame;
    const char16_t* url;
    const char16_t* from;
    bool allowed;
    bool handsOver;
  } cases[] = {
      {"top", 0, FrameKind::Top, u"launcher-game:http://game.test/", u"http://ads.test/", true, true},
      {"operator's frame", 0, FrameKind::Frame, u"launcher-game:http://game.test/",
       u"http://login.test/f.html", true, true},
      {"foreign frame", 0, FrameKind::Frame, u"launcher-game:http://game.test/", u"http://ads.test/", true,
       false},
      {"unplaced, from the operator", 0, FrameKind::Unknown, u"launcher-game:http://game.test/",
       u"http://login.test/1.html", true, true},
      {"unplaced, from nowhere", 0, FrameKind::Unknown, u"launcher-game:http://game.test/", u"", true, false},
      {"not a web page", 0, FrameKind::Top, u"launcher-game:file:///etc/passwd", u"", true, false},
      {"refused game host", 0, FrameKind::Top, u"launcher-game:http://other.test/", u"", false, false},
      {"second area", 1, FrameKind::Top, u"launcher-game:http://game.test/", u"", true, false},
      {"second area, refused host", 1, FrameKind::Top, u"launcher-game:http://other.test/", u"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginFixture f("aa", "handOffHosts=game.test\n");
    LoginController login = f.Controller();
    login.Build();
    login.BuildPageAreas();
    ASSERT_EQ(f.view.pages.size(), 2u);
    PageHostEvents& events = f.view.pages[static_cast<size_t>(c.area)]->events;
    f.view.log.clear();
    EXPECT_EQ(events.OnNavigating(c.frame, c.url, c.from), c.allowed);
    EXPECT_EQ(login.HandedOver(), c.handsOver);
    EXPECT_EQ(f.view.log, c.handsOver ? (Log{"hand over http://game.test/", "close"}) : Log{});
  }
}

// The marker is the first area's to take past a host's rule for addresses
// that are no pages; only the first area's documents show the areas (a
// frame's document counts, as the system control reports it).
TEST(LoginController, OnlyTheFirstAreaTakesTheMarkerAndShowsTheAreas) {
  LoginFixture f("aa");
  LoginController login = f.Controller();
  login.Build();
  login.BuildPageAreas();
  ASSERT_EQ(f.view.pages.size(), 2u);
  PageHostEvents& first = f.view.pages[0]->events;
  PageHostEvents& second = f.view.pages[1]->events;
  EXPECT_TRUE(first.TakesAddress(u"launcher-game:http://game.test/"));
  EXPECT_FALSE(first.TakesAddress(u"mailto:a@login.test"));
  EXPECT_FALSE(second.TakesAddress(u"launcher-game:http://game.test/"));
  f.view.log.clear();
  second.OnDocumentComplete(FrameKind::Top, u"http://login.test/2.html");
  EXPECT_EQ(f.view.log, Log{});
  first.OnDocumentComplete(FrameKind::Frame, u"http://login.test/inner.html");
  EXPECT_EQ(f.view.log, (Log{"show 1", "show 2", "areas shown 2"}));
}

// An engine that navigates while the page is being loaded into the first
// area (the system control's BeforeNavigate2 comes from inside Navigate)
// may hand over there: no further area is made.
TEST(LoginController, AHandOffWhileTheFirstPageLoadsStopsTheBuilding) {
  LoginFixture f("aa", "gameheader=\n");
  LoginController login = f.Controller();
  login.Build();
  f.view.duringArea = [&] {
    f.view.pages.back()->duringLoad = [](PageHostEvents& events) {
      events.OnNavigating(FrameKind::Top, u"http://login.test/1.html", u"");
    };
  };
  login.BuildPageAreas();
  EXPECT_EQ(f.view.log, (Log{"title T", "update check", "area 1", "load 1 http://login.test/1.html",
                             "hand over http://login.test/1.html", "close"}));
}

// A close that a page's navigation asks for comes from inside the engine's
// event, which the view must let return first; every other close does not.
TEST(LoginController, SaysWhenACloseComesFromInsideAPageEvent) {
  for (const bool fromPage : {true, false}) {
    SCOPED_TRACE(fromPage);
    LoginFixture f("ab");
    f.view.answerOk = true;
    LoginController login = f.Controller();
    login.Build();
    login.BuildPageAreas();
    ASSERT_EQ(f.view.pages.size(), 1u);
    std::vector<bool> inEvent;
    f.view.duringClose = [&] { inEvent.push_back(login.InPageEvent()); };
    if (fromPage)
      f.view.pages[0]->events.OnNavigating(FrameKind::Top, u"launcher-game:http://game.test/", u"");
    else
      login.OnCloseCommand();
    EXPECT_EQ(inEvent, std::vector<bool>{fromPage});
    EXPECT_FALSE(login.InPageEvent());
  }
}
