/*
 * Checks the rules that decide which addresses count as web links, which host an address names,
 * and which documents may use the bridge. The policy tests build on the host tests: a document is
 * allowed by its host, so a host read differently from the browser would open the bridge to the
 * wrong page. Many rows are therefore near misses that differ from an accepted address in one
 * detail.
 */
#include "browser/web_origin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LinkCase {
  const char* url;
  bool web;
};

TEST(IsWebLinkTest, OnlyAbsoluteHttpAndHttpsAddresses) {
  // The scheme needs both slashes and a host after them. Blanks, tabs and 0x7F are refused
  // wherever they stand, a leading blank included, but bytes above 0x7F pass here, unlike in
  // ParseWebHost.
  const LinkCase cases[] = {
      {"http://example.com", true},
      {"https://example.com/pay?user=1;sid=2", true},
      {"HTTPS://Example.COM/", true},
      {"http://10.0.0.1:8080/x", true},
      {"http://\xD6\xD0\xCE\xC4.example/", true},  // GBK host name bytes
      {"", false},
      {"http://", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"http://\\\\server\\share\\a.exe", false},
      {"http:example.com", false},
      {"http:/example.com", false},
      {"ftp://example.com/", false},
      {"file:///C:/Windows/System32/cmd.exe", false},
      {"javascript:alert(1)", false},
      {"calc.exe", false},
      {"\\\\server\\share\\run.exe", false},
      {"C:\\Windows\\notepad.exe", false},
      {" http://example.com", false},
      {"http://example.com/a b", false},
      {"http://example.com/\t", false},
      {"http://example.com/\x7F", false},
      {"httpx://example.com", false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsWebLink(c.url), c.web);
  }
}

struct HostCase {
  const char* url;
  const char* host;  // nullptr: not a readable web host
};

TEST(ParseWebHostTest, HostOfAnAbsoluteWebUrl) {
  const HostCase cases[] = {
      {"http://game.test/play", "game.test"},
      {"HTTPS://Game.TEST:8443/x?y#z", "game.test"},
      {"http://game.test:80", "game.test"},
      {"http://game.test:", "game.test"},
      {"http://game.test?x", "game.test"},
      {"http://game.test#x", "game.test"},
      {"http://game.test\\path", "game.test"},
      {"http://127.0.0.1:8765/game.html", "127.0.0.1"},
      {"http://[::1]:8080/", "[::1]"},
      // User information is not the host.
      {"http://game.test@evil.test/", "evil.test"},
      {"http://game.test:80@evil.test/", "evil.test"},
      {"http://a@b@evil.test/", "evil.test"},
      {"http://evil.test/?game.test", "evil.test"},
      {"http://evil.test#@game.test", "evil.test"},
      // Nothing that a browser might read differently from us.
      {"http://game%2Etest/", nullptr},
      {"http://g%61me.test/", nullptr},
      {"http://\xE4\xB8\xAD\xE6\x96\x87.test/", nullptr},  // IDN in UTF-8; browsers report xn--
      {"http://game.test:99999/", nullptr},
      {"http://game.test:8o/", nullptr},
      {"http://game..test/", nullptr},
      {"http://.game.test/", nullptr},
      {"http://game.test./", nullptr},
      {"http:///x", nullptr},
      {"http://", nullptr},
      {"http://[::1/", nullptr},
      {"http://[::1]x/", nullptr},
      {"http://game test/", nullptr},
      {"ftp://game.test/", nullptr},
      {"file://game.test/c$/x", nullptr},
      {"javascript:alert(1)//http://game.test/", nullptr},
      {"about:blank", nullptr},
      {"res://ieframe.dll/", nullptr},
      {"\\\\game.test\\share", nullptr},
      {"", nullptr},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.url);
    // The old content shows that a failed parse clears the string and does not leave a stale host
    // behind.
    std::string host = "left over";
    EXPECT_EQ(ParseWebHost(c.url, host), c.host != nullptr);
    EXPECT_EQ(host, c.host ? c.host : "");
  }
}

TEST(ParseBridgeHostsTest, BlanksAndCommasSeparateLowerCasedEntries) {
  std::vector<std::string> rejected;
  // The lone comma between blanks yields no entry at all, neither accepted nor rejected. A
  // wildcard needs a name after it: "*." has none, and a numeric address has no subdomains.
  const auto hosts = ParseBridgeHosts(
      " pay.Example.com,*.CDN.test\t, ,api.test  *.10.0.0.1 bad/host *. x%41.test", &rejected);
  EXPECT_EQ(hosts, (std::vector<std::string>{"pay.example.com", "*.cdn.test", "api.test"}));
  // Rejected entries keep their order and do not stop the ones around them from being accepted.
  EXPECT_EQ(rejected, (std::vector<std::string>{"*.10.0.0.1", "bad/host", "*.", "x%41.test"}));
  EXPECT_TRUE(ParseBridgeHosts("").empty());
}

struct OriginCase {
  const char* documentUrl;
  bool allowed;
};

TEST(BridgePolicyTest, GameHostItsSubdomainsAndListedHosts) {
  // The policy takes the host from the whole game address, so the port and the query given here
  // play no part in the matches.
  const BridgePolicy policy("http://www.Game.test:8080/play?zone=2", "pay.partner.test, *.cdn.test");
  const OriginCase cases[] = {
      {"http://www.game.test:8080/play", true},
      {"https://WWW.GAME.TEST/other", true},  // scheme and port are not the bridge's concern
      {"http://www.game.test:9999/", true},
      {"http://ads.www.game.test/frame", true},
      {"http://game.test/", false},  // the parent domain is not a subdomain
      {"http://evilwww.game.test/", false},
      {"http://www.game.test.evil.test/", false},
      {"http://www.game.test@evil.test/", false},
      {"http://evil.test/?www.game.test", false},
      {"http://evil.test/#www.game.test", false},
      {"http://www.game%2Etest/", false},
      {"http://pay.partner.test/checkout", true},
      {"http://x.pay.partner.test/", false},  // a plain entry is that host alone
      {"http://img.cdn.test/", true},
      {"http://a.b.cdn.test/", true},
      {"http://cdn.test/", false},  // a wildcard names subdomains only
      {"http://xcdn.test/", false},
      {"file:///C:/game.test/index.html", false},
      {"about:blank", false},
      {"javascript:JsCallClient('7')", false},
      {"res://www.game.test/", false},
      {"", false},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.documentUrl);
    EXPECT_EQ(policy.Allows(c.documentUrl), c.allowed);
  }
}

TEST(BridgePolicyTest, AnHttpsGameCountsHttpsDocumentsOnly) {
  // With an https game the scheme counts as well, for listed hosts as much as for the game's own.
  // The upper-case scheme here shows that this is recognised in any letter case.
  const BridgePolicy policy("HTTPS://game.test/play", "pay.partner.test");
  const OriginCase cases[] = {
      {"https://game.test/play", true},    {"HTTPS://www.game.test:8443/", true},
      {"https://pay.partner.test/", true}, {"http://game.test/play", false},
      {"http://www.game.test/", false},    {"http://pay.partner.test/", false},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.documentUrl);
    EXPECT_EQ(policy.Allows(c.documentUrl), c.allowed);
  }
  // An http game still takes both.
  const BridgePolicy plain("http://game.test/", "");
  EXPECT_TRUE(plain.Allows("https://game.test/"));
  EXPECT_TRUE(plain.Allows("http://game.test/"));
}

TEST(BridgePolicyTest, BrowserUrlsOnlyMatchInPlainAscii) {
  const BridgePolicy policy("http://game.test/", "");
  EXPECT_TRUE(policy.Allows(AsciiUrl(u"http://GAME.test/play")));
  // A browser may treat such characters as their ASCII lookalikes. They must not be mapped here,
  // or the host would match by a spelling that was never compared.
  EXPECT_FALSE(policy.Allows(AsciiUrl(u"http://g\uFF41me.test/")));            // full-width a
  EXPECT_FALSE(policy.Allows(AsciiUrl(u"http://game.test\u3002evil.test/")));  // ideographic full stop
  // Each unit outside ASCII turns into the byte 0x80, which no accepted host contains. The
  // expected text is split because "\x80b" would be read as one longer hex escape.
  EXPECT_EQ(AsciiUrl(u"a\u00E9b"),
            "a\x80"
            "b");
}

TEST(BridgePolicyTest, NumericGameHostHasNoSubdomains) {
  // A numeric address is matched as a whole; putting another number and a dot in front does not
  // make a subdomain of it.
  const BridgePolicy policy("http://10.0.0.1:8765/game.html", "");
  EXPECT_TRUE(policy.Allows("http://10.0.0.1/"));
  EXPECT_FALSE(policy.Allows("http://1.10.0.0.1/"));
  EXPECT_FALSE(policy.Allows("http://10.0.0.2/"));
}

TEST(BridgePolicyTest, UnreadableGameUrlAllowsOnlyListedHosts) {
  // With no readable game host and no list, nothing can match.
  const BridgePolicy none("about:blank", "");
  EXPECT_FALSE(none.Allows("http://game.test/"));
  // The list still works without a game host, and its plain entry still excludes subdomains.
  const BridgePolicy listed("launcher-game:nonsense", "game.test");
  EXPECT_TRUE(listed.Allows("http://game.test/"));
  EXPECT_FALSE(listed.Allows("http://www.game.test/"));
}

}  // namespace
