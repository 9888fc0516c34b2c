#include "login/hand_off.h"

#include <gtest/gtest.h>

TEST(MatchGameHeader, HandsOverTheGameUrl) {
  struct Case {
    const char* name;
    const char* header;
    const char* url;
    bool match;
    const char* gameUrl;  // when matched
  };
  const Case cases[] = {
      {"at the start", "gh:", "gh:http://s1.example.com/play", true, "http://s1.example.com/play"},
      {"elsewhere", "gh:", "http://example.com/?to=gh:x", true, "http://example.com/?to=gh:x"},
      {"absent", "gh:", "http://example.com/login", false, ""},
      {"twice at the start", "gh:", "gh:gh:x", true, "gh:x"},
      {"letter case differs", "gh:", "GH:http://x", false, ""},
      {"header only", "gh:", "gh:", true, ""},
      {"empty header", "", "about:blank", true, "about:blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string gameUrl = "unchanged";
    EXPECT_EQ(MatchGameHeader(c.url, c.header, gameUrl), c.match);
    EXPECT_EQ(gameUrl, c.match ? c.gameUrl : "unchanged");
  }
}

TEST(HandOffGameUrl, OnlyWebPagesReachTheGameWindow) {
  struct Case {
    const char* url;
    const char* gameUrl;  // nullptr: refused
  };
  const Case cases[] = {
      {"gh:http://s1.example.com/play?u=1", "http://s1.example.com/play?u=1"},
      {"gh:HTTPS://s1.example.com/", "HTTPS://s1.example.com/"},
      {"http://example.com/?to=gh:x", "http://example.com/?to=gh:x"},  // found inside: the whole URL
      {"gh:javascript:alert(document.cookie)", nullptr},
      {"gh:file:///C:/Windows/System32/calc.exe", nullptr},
      {"gh:res://ieframe.dll/navcancl.htm", nullptr},
      {"gh:about:blank", nullptr},
      {"gh:\\\\attacker\\share\\page.htm", nullptr},
      {"gh://attacker/share", nullptr},
      {"gh:http:///etc/passwd", nullptr},
      {"gh:http://", nullptr},
      {"gh:", nullptr},
      {"about:blank?gh:", nullptr},
      {"res://x/gh:http://example.com/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string gameUrl = "unchanged";
    EXPECT_EQ(HandOffGameUrl(c.url, "gh:", gameUrl), c.gameUrl != nullptr);
    EXPECT_EQ(gameUrl, c.gameUrl ? c.gameUrl : "unchanged");
  }
}

TEST(HeaderWithParsedScheme, LowersOnlyALeadingScheme) {
  struct Case {
    const char* header;
    const char* parsed;
  };
  const Case cases[] = {
      {"launcher-game:", "launcher-game:"},
      {"Launcher-Game:", "launcher-game:"},
      {"HTTP://Example.com/Start?", "http://Example.com/Start?"},  // only the scheme
      {"X+Y.Z-1:rest", "x+y.z-1:rest"},
      {"GAME", "GAME"},  // no ':' at all
      {"1GH:", "1GH:"},  // a scheme starts with a letter
      {"G H:", "G H:"},  // a blank ends it
      {":GH", ":GH"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderWithParsedScheme(c.header), c.parsed) << c.header;

  // The hand-off of a page that navigates to the header in capitals, as the
  // engine reports that navigation.
  std::string gameUrl;
  EXPECT_TRUE(HandOffGameUrl("launcher-game:http://s1.example.com/", HeaderWithParsedScheme("Launcher-Game:"),
                             gameUrl));
  EXPECT_EQ(gameUrl, "http://s1.example.com/");
}

TEST(HandOffPolicy, AFrameHandsOverOnlyFromTheOperatorsOwnHosts) {
  const HandOffPolicy policy("http://www.Game.test/login.html", "passport.partner.test *.sso.test", "");
  const struct {
    const char* document;
    bool allowed;
  } cases[] = {
      {"http://www.game.test/signin-frame", true},
      {"https://www.game.test:8443/signin", true},
      {"http://login.www.game.test/", true},  // a subdomain of the login page's host
      {"http://passport.partner.test/done", true},
      {"http://eu.sso.test/", true},
      {"http://game.test/", false},  // the parent domain is another host
      {"http://ads.test/evilgame.html?launcher-game:", false},
      {"http://evil.test/?www.game.test", false},
      {"http://www.game.test.evil.test/", false},
      {"about:blank", false},  // a frame an ad made and wrote itself
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(policy.AllowsFrameDocument(c.document), c.allowed);
  }
  // An https login page: its http documents are anyone's.
  const HandOffPolicy secure("https://www.game.test/login.html", "", "");
  EXPECT_TRUE(secure.AllowsFrameDocument("https://www.game.test/frame"));
  EXPECT_FALSE(secure.AllowsFrameDocument("http://www.game.test/frame"));
}

TEST(HandOffPolicy, HandOffHostsNameTheGamesThatMayOpen) {
  const struct {
    const char* list;
    const char* game;
    bool allowed;
  } cases[] = {
      {"", "http://anywhere.test/play", true},  // unset: as before
      {" , ", "http://anywhere.test/play", true},
      {"s1.game.test, *.play.test", "http://s1.game.test/play?u=1", true},
      {"s1.game.test, *.play.test", "HTTP://S1.GAME.TEST:81/", true},
      {"s1.game.test, *.play.test", "http://zone9.play.test/", true},
      {"s1.game.test, *.play.test", "http://play.test/", false},
      {"s1.game.test, *.play.test", "http://s2.game.test/", false},
      {"s1.game.test, *.play.test", "http://evil.test/evilgame.html?launcher-game:", false},
      {"s1.game.test, *.play.test", "http://evil.test/?s1.game.test", false},
      {"s1.game.test", "launcher-game:http://s1.game.test/", false},
      {"https://s1.game.test/", "http://s1.game.test/", false},  // set, nothing usable: nothing opens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.game);
    EXPECT_EQ(HandOffPolicy("http://www.game.test/login.html", "", c.list).AllowsGame(c.game), c.allowed);
  }
}
