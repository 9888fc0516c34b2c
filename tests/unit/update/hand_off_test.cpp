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
