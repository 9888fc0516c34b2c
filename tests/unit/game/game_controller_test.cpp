// The game window's behaviour against a fake view and a fake page host: the
// build order and where it stops, the actions of keys, buttons, the tray and
// the menus, the close and restart flows, the script bridge's commands and
// the identity replies.
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/launcher_config.h"

namespace {

// Two pictures; buttons: close (F3), a script link, the boss key (F9),
// settings, and one whose image names no picture; menus: restart on F5, full
// screen on F11, clear cache.
constexpr char kConfig[] =
    "[global]\ntitle=Game\ntitlex=10\ntitley=4\ntitleColor=255\ncloseMsg=Close?\nlinkCount=1\n"
    "clearFlashMsg=Clear?\nclearFlashTitle=Cache\nnotityTitle=Tip\nnotifyCloseTitle=Quit\nfrom=web\n"
    "version=1.0\nipLookupUrl=http://127.0.0.1/ip\nbridgeHosts=pay.example.net\n"
    "picCount=2\ngameButtonCount=5\nmenuCount=3\n"
    "[gamePic1]\nx=0\ny=0\nwidth=10\nheight=8\n[gamePic2]\nx=20\ny=0\nwidth=12\nheight=8\n"
    "[gamebutton1]\nx=-20\ny=2\ntype=5\nimage=1\nshortCut=3\n"
    "[gamebutton2]\nx=-40\ny=2\ntype=12\nimage=2\nurl=http://game.test/old\n"
    "[gamebutton3]\nx=-60\ny=2\ntype=8\nimage=1\nshortCut=9\n"
    "[gamebutton4]\nx=-80\ny=2\ntype=11\nimage=1\n"
    "[gamebutton5]\nx=-90\ny=2\ntype=1\nimage=7\n"
    "[menu1]\ntitle=Restart\ntype=1\nshortCut=5\n[menu2]\ntitle=Full\ntype=3\nshortCut=11\n"
    "[menu3]\ntitle=Clear\ntype=2\n";

constexpr char16_t kGamePage[] = u"http://game.test/play";

class FakePage final : public PageHost {
 public:
  explicit FakePage(std::vector<std::string>& log) : m_log(log) {}
  void Navigate(const GbkText& url) override { m_log.push_back("navigate " + url.bytes); }
  std::u16string TopUrl() override { return topUrl; }
  void Place(const PageArea&) override {}
  void Show(bool) override {}
  void RedrawNow() override { m_log.push_back("page-redraw"); }
  bool CallFunction(const char* name, const std::vector<GbkText>& args) override {
    std::string call = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "|" : "") + args[i].bytes;
    calls.push_back(call + ")");
    return true;
  }
  void ClearBrowsingData() override { ++cleared; }

  std::u16string topUrl = kGamePage;
  std::vector<std::string> calls;
  int cleared = 0;

 private:
  std::vector<std::string>& m_log;
};

class FakeView final : public GameView {
 public:
  void CoverWorkArea(const GbkText& text) override { log.push_back("cover " + text.bytes); }
  bool LoadSkin(const FramePieces&) override { return Step("skin"); }
  PageHost* CreatePage(PageHostEvents&) override { return Step("page") ? &page : nullptr; }
  bool AddButton(const GameButtonPlan& b) override {
    buttons.push_back(b);
    return Step("button " + std::to_string(b.type));
  }
  bool AddLogo() override { return Step("logo"); }
  void FinishBuild(const std::vector<MenuItem>& menu) override {
    log.push_back("finish " + std::to_string(menu.size()));
  }
  void SetTitle(const GbkText& text, Point, SkinColour) override { log.push_back("title " + text.bytes); }
  void Layout() override { log.push_back("layout"); }
  void PaintNow() override { log.push_back("paint"); }
  void Maximize() override { log.push_back("maximize"); }
  void Restore() override { log.push_back("restore"); }
  void Minimize() override { log.push_back("minimize"); }
  void ToggleFullScreen() override { log.push_back("fullscreen"); }
  bool PageFullScreen(bool enter) override { return enter; }
  void ShowSettingsMenu() override { log.push_back("menu"); }
  void SetButtonLink(size_t i, const GbkText& url) override {
    log.push_back("link " + std::to_string(i) + " " + url.bytes);
  }
  bool Ask(const GbkText& text, const GbkText& caption) override {
    log.push_back("ask " + text.bytes + " / " + caption.bytes);
    return answer;
  }
  GbkText ExecutableName() const override { return GbkText("C:\\games\\game.client.exe"); }
  bool GameWindowShown() const override { return shown; }
  void ShowGameWindow() override {
    shown = true;
    log.push_back("show");
  }
  void HideGameWindow() override {
    shown = false;
    log.push_back("hide");
  }
  void EndWindow() override { log.push_back("end"); }
  bool ShowTrayIcon(const GbkText& tip) override {
    log.push_back("tray " + tip.bytes);
    trayShown = hasTray;
    return hasTray;
  }
  void RemoveTrayIcon() override {
    trayShown = false;
    log.push_back("untray");
  }
  bool TrayIconShown() const override { return trayShown; }
  void PopUpTrayMenu(const GbkText& item) override { log.push_back("traymenu " + item.bytes); }

  std::vector<std::string> log;
  FakePage page{log};
  std::vector<GameButtonPlan> buttons;
  std::string failAt;  // the build step that fails
  bool answer = true;
  bool shown = true;
  bool hasTray = true;
  bool trayShown = false;

 private:
  bool Step(const std::string& name) {
    log.push_back(name);
    return name != failAt;
  }
};

class FakeLookup final : public ExternalAddressLookup, public HardwareAddressSource {
 public:
  void Start(const std::string& url, AddressLookupListener& l) override {
    urls.push_back(url);
    listener = &l;
  }
  bool FirstAdapterAddress(uint8_t address[6]) override {
    const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    std::copy(mac, mac + 6, address);
    return true;
  }
  std::vector<std::string> urls;
  AddressLookupListener* listener = nullptr;
};

bool Ascii(const std::u16string& text, std::string& out) {
  out.assign(text.begin(), text.end());
  return true;
}

ScriptArg Text(const char* text) {
  ScriptArg arg;
  arg.kind = ScriptArgKind::String;
  for (const char* p = text; *p; ++p) arg.text.push_back(static_cast<char16_t>(*p));
  return arg;
}

class GameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config.LoadConfigData(kConfig, sizeof kConfig - 1));
    ASSERT_TRUE(config.ParseConfig());
  }
  GameController& Built() {
    EXPECT_TRUE(controller.Build());
    view.log.clear();
    return controller;
  }
  void Call(std::initializer_list<const char*> args, const std::u16string& from = kGamePage) {
    std::vector<ScriptArg> decoded;
    for (const char* a : args) decoded.push_back(Text(a));
    controller.OnBridgeCall(from, decoded);
  }
  size_t Count(const std::string& entry) const {
    return static_cast<size_t>(std::count(view.log.begin(), view.log.end(), entry));
  }

  LauncherConfig config;
  FakeView view;
  FakeLookup lookup;
  GameController controller{config, view, lookup, lookup, &Ascii, GbkText("http://game.test/play")};
};

// ---- Building ----------------------------------------------------------------

TEST_F(GameControllerTest, BuildsInOrderAndStopsAtTheFirstFailingStep) {
  const std::vector<std::string> full = {
      "cover Game", "skin",       "page",     "navigate http://game.test/play",
      "button 5",   "button 12",  "button 8", "button 11",
      "logo",       "title Game", "finish 3", "maximize",
      "layout"};
  struct Case {
    const char* failAt;
    size_t stepsRun;  // of `full`
  };
  const Case cases[] = {{"", full.size()}, {"skin", 2}, {"page", 3}, {"button 12", 6}, {"logo", 9}};
  for (const Case& c : cases) {
    FakeView v;
    v.failAt = c.failAt;
    GameController g(config, v, lookup, lookup, &Ascii, GbkText("http://game.test/play"));
    EXPECT_EQ(g.Build(), c.stepsRun == full.size()) << c.failAt;
    EXPECT_EQ(g.Built(), c.stepsRun == full.size()) << c.failAt;
    EXPECT_EQ(v.log, std::vector<std::string>(full.begin(), full.begin() + static_cast<long>(c.stepsRun)))
        << c.failAt;
  }
}

TEST_F(GameControllerTest, ButtonsCarryTheirLinksOnlyForLinkTypes) {
  Built();
  ASSERT_EQ(view.buttons.size(), 4u);  // the entry naming picture 7 makes none
  EXPECT_EQ(view.buttons[1].link.bytes, "http://game.test/old");
  EXPECT_EQ(view.buttons[1].controlId, 192);
  EXPECT_TRUE(view.buttons[0].link.empty());
  EXPECT_EQ(view.buttons[0].action, GameAction::Close);
  EXPECT_EQ(view.buttons[2].entryIndex, 2u);
}

// ---- Keys, buttons, menus ------------------------------------------------------

TEST_F(GameControllerTest, FunctionKeysRunTheirBindingsAndNothingElse) {
  struct Case {
    int key;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {3, {"ask Close? / game.client", "end"}},
      {5, {"ask Close? / game.client", "end"}},
      {9, {"tray Tip", "hide"}},
      {11, {"fullscreen"}},
      {2, {}},
      {0, {}},
      {13, {}},
  };
  for (const Case& c : cases) {
    FakeView v;
    GameController g(config, v, lookup, lookup, &Ascii, GbkText("http://game.test/play"));
    ASSERT_TRUE(g.Build());
    v.log.clear();
    g.OnFunctionKey(FunctionKey{c.key});
    EXPECT_EQ(v.log, c.log) << "F" << c.key;
    EXPECT_EQ(g.RestartRequested(), c.key == 5) << "F" << c.key;
  }
}

TEST_F(GameControllerTest, CommandIdsOfButtonsAndMenus) {
  Built();
  EXPECT_TRUE(controller.OnCommand(ButtonControlId(kButtonSettings)));
  EXPECT_TRUE(controller.OnCommand(MenuCommandId(kMenuFullScreen)));
  EXPECT_FALSE(controller.OnCommand(ButtonControlId(kButtonLink)));  // the button opens its link itself
  EXPECT_EQ(view.log, (std::vector<std::string>{"menu", "fullscreen"}));
}

// ---- Closing, restarting, the tray -----------------------------------------------

TEST_F(GameControllerTest, CancelKeepsTheWindowAndBringsAHiddenOneBack) {
  Built();
  view.answer = false;
  view.shown = false;  // hidden, and its tray icon gone with the tray menu
  controller.AskAndClose();
  EXPECT_EQ(view.log, (std::vector<std::string>{"ask Close? / game.client", "show"}));
  EXPECT_FALSE(controller.Ended());
}

TEST_F(GameControllerTest, RestartIsAskedForOnceWhateverAsksAgain) {
  Built();
  for (int i = 0; i < 5; ++i) Call({"2"});
  controller.OnFunctionKey(FunctionKey{5});
  EXPECT_TRUE(controller.RestartRequested());
  EXPECT_EQ(Count("end"), 1u);
  EXPECT_EQ(Count("ask Close? / game.client"), 0u);  // ended: no question after it
}

TEST_F(GameControllerTest, AWindowEndedByThePageRestartsNoMore) {
  Built();
  Call({"1"});
  Call({"2"});
  EXPECT_FALSE(controller.RestartRequested());
  EXPECT_EQ(view.log, (std::vector<std::string>{"end"}));
}

TEST_F(GameControllerTest, RestartOnlyAfterOk) {
  Built();
  view.answer = false;
  controller.OnFunctionKey(FunctionKey{5});
  EXPECT_FALSE(controller.RestartRequested());
  EXPECT_FALSE(controller.Ended());
}

TEST_F(GameControllerTest, TrayClicksAndTheTrayMenu) {
  Built();
  controller.OnFunctionKey(FunctionKey{9});
  controller.OnTrayClick(TrayClick::Other);
  controller.OnTrayClick(TrayClick::DoubleClick);
  controller.OnTrayClick(TrayClick::RightClick);
  controller.OnTrayMenuClosed(false);
  EXPECT_EQ(view.log, (std::vector<std::string>{"tray Tip", "hide", "show", "traymenu Quit", "untray"}));
  view.log.clear();
  view.answer = false;
  view.shown = false;
  controller.OnTrayMenuClosed(true);
  EXPECT_EQ(view.log, (std::vector<std::string>{"untray", "ask Close? / game.client", "show"}));
}

TEST_F(GameControllerTest, WithoutANotificationAreaTheBossKeyMinimises) {
  Built();
  view.hasTray = false;
  controller.OnFunctionKey(FunctionKey{9});
  EXPECT_EQ(view.log, (std::vector<std::string>{"tray Tip", "minimize"}));
}

TEST_F(GameControllerTest, CacheIsClearedOnlyAfterOk) {
  Built();
  for (bool ok : {false, true}) {
    view.answer = ok;
    controller.OnCommand(MenuCommandId(kMenuClearCache));
  }
  EXPECT_EQ(Count("ask Clear? / Cache"), 2u);
  EXPECT_EQ(view.page.cleared, 1);
}

// ---- The script bridge --------------------------------------------------------

TEST_F(GameControllerTest, CommandsFromDocumentsTheBridgeRefusesDoNothing) {
  Built();
  for (const char16_t* from : {u"http://ads.test/banner", u"about:blank", u"", u"file:///c:/game.test/x"}) {
    Call({"1"}, from);
    Call({"6", "abc", ""}, from);
    Call({"7"}, from);
  }
  EXPECT_TRUE(view.log.empty());
  EXPECT_TRUE(lookup.urls.empty());
  Call({"6", "abc", ""}, u"https://pay.example.net/x");  // listed in bridgeHosts
  EXPECT_EQ(view.log, (std::vector<std::string>{"title Game-abc", "layout", "paint", "page-redraw"}));
}

TEST_F(GameControllerTest, CommandFourReplacesTheScriptLinkButtonsLink) {
  Built();
  Call({"4", "http://game.test/pay", ""});
  Call({"4", "file:///etc/passwd", ""});  // no web link: nothing
  EXPECT_EQ(view.log, (std::vector<std::string>{"link 1 http://game.test/pay"}));
}

TEST_F(GameControllerTest, IdentityIsLookedUpOnceAndEveryWaitingRequestAnswered) {
  Built();
  Call({"7"});
  Call({"7"});
  ASSERT_EQ(lookup.urls, (std::vector<std::string>{"http://127.0.0.1/ip"}));
  EXPECT_TRUE(view.page.calls.empty());
  lookup.listener->OnLookupDone(kLookupOk, "1.2.3.4");
  Call({"7"});
  const std::string reply = "ClientCallJs(5|00-1a-2b-3c-4d-5e,1.2.3.4,web)";
  EXPECT_EQ(view.page.calls, (std::vector<std::string>{reply, reply, reply}));
  EXPECT_EQ(lookup.urls.size(), 1u);
}

TEST_F(GameControllerTest, RepliesGoOnlyToAnAllowedTopDocumentAndAreBounded) {
  Built();
  for (int i = 0; i < kMaxWaitingIdentityReplies + 5; ++i) Call({"7"});
  view.page.topUrl = u"http://ads.test/elsewhere";
  Call({"7"}, kGamePage);  // a frame of the game may still ask
  lookup.listener->OnLookupDone(kLookupUnreachable, "");
  EXPECT_TRUE(view.page.calls.empty());
  view.page.topUrl = kGamePage;
  Call({"7"});
  EXPECT_EQ(view.page.calls, (std::vector<std::string>{"ClientCallJs(5|00-1a-2b-3c-4d-5e,127.0.0.1,web)"}));
}

TEST_F(GameControllerTest, ALookupEndingAfterTheWindowRepliesNothing) {
  Built();
  Call({"7"});
  Call({"1"});
  lookup.listener->OnLookupDone(kLookupOk, "1.2.3.4");
  Call({"7"});
  EXPECT_TRUE(view.page.calls.empty());
}

TEST_F(GameControllerTest, ALookupPageThatIsNoWebPageIsNeverAsked) {
  const std::string text =
      std::string(kConfig).replace(std::string(kConfig).find("http://127.0.0.1/ip"), 19, "file:///etc/hosts");
  LauncherConfig local;
  ASSERT_TRUE(local.LoadConfigData(text.data(), text.size()));
  ASSERT_TRUE(local.ParseConfig());
  FakeView v;
  GameController g(local, v, lookup, lookup, &Ascii, GbkText("http://game.test/play"));
  ASSERT_TRUE(g.Build());
  std::vector<ScriptArg> seven{Text("7")};
  g.OnBridgeCall(kGamePage, seven);
  EXPECT_TRUE(lookup.urls.empty());
  EXPECT_EQ(v.page.calls, (std::vector<std::string>{"ClientCallJs(5|00-1a-2b-3c-4d-5e,127.0.0.1,web)"}));
}

}  // namespace
