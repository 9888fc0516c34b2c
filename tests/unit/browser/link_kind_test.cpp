/*
 * Checks how a link's scheme, and for some schemes the rest of its text, sorts it into web,
 * in-page, external or refused.
 */
#include "browser/link_kind.h"

#include <gtest/gtest.h>

namespace {

struct KindCase {
  const char* url;
  LinkKind kind;
};

TEST(ClassifyLinkTest, WebInPageExternalAndRefused) {
  // Schemes match in any letter case. A scheme starts with a letter and may go on with digits,
  // '+', '-' and '.', so "x.y+z-1:" passes while "1tg:" and "mail_to:" are refused. Well-formed
  // schemes such as tencent: come out as External, so those that must not reach another program
  // each need a Refused row. A blank or control character refuses an external link but not a data:
  // one. After about:blank a fragment may follow, but not another letter.
  const KindCase cases[] = {
      {"http://example.com/", LinkKind::Web},
      {"HTTPS://Example.com/pay", LinkKind::Web},
      {"about:blank", LinkKind::InPage},
      {"ABOUT:Blank#top", LinkKind::InPage},
      {"about:srcdoc", LinkKind::InPage},
      {"data:text/html,<p>a b</p>", LinkKind::InPage},  // blanks stay inside data: frames
      {"blob:http://example.com/0f1e2d3c", LinkKind::InPage},
      {"javascript:void(0)", LinkKind::InPage},
      {"mailto:support@example.com?subject=pay", LinkKind::External},
      {"MAILTO:a@b", LinkKind::External},
      {"tg://resolve?domain=game", LinkKind::External},
      {"tencent://message/?uin=10000", LinkKind::External},
      {"ms-settings:display", LinkKind::External},
      {"launcher-game:http://example.com/", LinkKind::External},  // a marker only on the login page
      {"x.y+z-1:thing", LinkKind::External},
      {"mailto:a@b c", LinkKind::Refused},
      {"mailto:a@b\n", LinkKind::Refused},
      {"mailto:a\x7F", LinkKind::Refused},
      {"file:///etc/passwd", LinkKind::Refused},
      {"FILE:///home", LinkKind::Refused},
      {"about:config", LinkKind::Refused},
      {"about:blankx", LinkKind::Refused},
      {"webkit://gpu", LinkKind::Refused},
      {"resource:///org/example", LinkKind::Refused},
      {"view-source:http://example.com/", LinkKind::Refused},
      {"inspector://x", LinkKind::Refused},
      {"res://ieframe.dll/dnserror.htm#http://example.com/", LinkKind::Refused},
      {"mk:@MSITStore:C:\\help.chm::/a.htm", LinkKind::Refused},
      {"MS-ITS:help.chm::/a.htm", LinkKind::Refused},
      {"its:help.chm::/a.htm", LinkKind::Refused},
      {"vbscript:msgbox(1)", LinkKind::Refused},
      {"", LinkKind::Refused},
      {":nothing", LinkKind::Refused},
      {"1tg:x", LinkKind::Refused},
      {"mail_to:x", LinkKind::Refused},
      {"//example.com/", LinkKind::Refused},
      {"/relative/path", LinkKind::Refused},
  };
  // The trace names the link, since all rows share one expectation.
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ClassifyLink(c.url), c.kind);
  }
}

}  // namespace
