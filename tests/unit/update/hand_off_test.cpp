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
