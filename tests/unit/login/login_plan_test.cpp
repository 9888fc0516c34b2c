/*
 * Checks how a parsed configuration becomes a login window plan: whether the window is shown, and
 * which controls it gets from the [linkN] sections. Load writes the links out as INI text and runs
 * it through the real LauncherConfig, so the planner sees what a configuration file would give it.
 * The planning functions then read that config, and no window is created.
 */
#include "login/login_plan.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

struct Link {
  int32_t type;
  int32_t x, y, width, height;
  const char* url;
};

// A configuration with `links` as [link1], [link2], ... and the given
// firstUrl.
bool Load(LauncherConfig& config, const std::string& firstUrl, const std::vector<Link>& links) {
  // Returns false if loading or parsing fails. An empty `links` writes linkCount=0, which
  // ParseConfig rejects, so each test must pass at least one link. A url is appended as a C string
  // and must not be null.
  std::string text = "[global]\nfirstUrl=" + firstUrl +
                     "\nloginCenterColor=255\nlinkCount=" + std::to_string(links.size()) + "\n";
  for (size_t i = 0; i < links.size(); ++i) {
    const Link& l = links[i];
    // Section numbers start at 1, so links[0] becomes [link1].
    text += "[link" + std::to_string(i + 1) + "]\ntype=" + std::to_string(l.type) +
            "\nx=" + std::to_string(l.x) + "\ny=" + std::to_string(l.y) +
            "\nwidth=" + std::to_string(l.width) + "\nheight=" + std::to_string(l.height) + "\nurl=" + l.url +
            "\n";
  }
  return config.LoadConfigData(text.data(), text.size()) && config.ParseConfig();
}

TEST(SkipsLoginWindow, OnlyAFirstUrlLongerThanTwoBytes) {
  const struct {
    const char* firstUrl;
    bool skips;
  } cases[] = {
      {"", false},
      {"a", false},
      {"ab", false},
      {"abc", true},
      {"\xD6\xD0", false},  // one GBK character is two bytes
      {"http://example.com/game", true},
  };
  for (const auto& c : cases) {
    LauncherConfig config;
    // The single link is there just to make the configuration parse. The plan's `shown` must agree
    // with SkipsLoginWindow in each case.
    ASSERT_TRUE(Load(config, c.firstUrl, {{4, 0, 0, 10, 10, ""}}));
    EXPECT_EQ(SkipsLoginWindow(config.GetSettings()), c.skips) << c.firstUrl;
    EXPECT_EQ(PlanLoginWindow(config).shown, !c.skips) << c.firstUrl;
  }
}

TEST(PlanLoginWindow, EachLinkTypeBuildsItsControlInLinkOrder) {
  LauncherConfig config;
  ASSERT_TRUE(Load(config, "",
                   {
                       {4, 10, 20, 300, 200, "http://example.com/login"},  // link1: first area
                       {1, 5, 6, 99, 99, "http://example.com/"},           // link2: open-url button
                       {0, 1, 1, 1, 1, "x"},                               // link3: builds nothing
                       {2, 7, 8, 0, 0, ""},                                // link4: minimise
                       {9, 1, 1, 1, 1, "y"},                               // link5: builds nothing
                       {3, -4, 9, 0, 0, ""},                               // link6: close
                       {4, 0, 0, 50, 60, "about:blank"},                   // link7: second area
                       {1, 11, 12, 0, 0, ""},                              // link8: another type 1
                   }));
  const LoginPlan plan = PlanLoginWindow(config);
  EXPECT_TRUE(plan.shown);
  // Comes from the loginCenterColor=255 that Load writes.
  EXPECT_EQ(plan.placeholderColor, 255);

  struct Expected {
    LoginControlKind kind;
    int link;
    int32_t type;
    int controlId;
    int32_t x, y, width, height;
    const char* normal;
    const char* pressed;
    const char* url;
  };
  const LoginControlKind area = LoginControlKind::HtmlArea, button = LoginControlKind::Button;
  // Area ids count up from 150 in link order, so link7 gets 151 as the second area. Button ids are
  // 200 plus the type: link4 of type 2 gets 202. Pictures are named after the link number and not
  // the type, so link8 uses 8_n.png though it shares id 201 with link2.
  const Expected expected[] = {
      {area, 1, 4, 150, 10, 20, 300, 200, "", "", "http://example.com/login"},
      // A button's size is its picture's: the section's width and height are not used.
      {button, 2, 1, 201, 5, 6, 0, 0, "2_n.png", "2_d.png", "http://example.com/"},
      {button, 4, 2, 202, 7, 8, 0, 0, "4_n.png", "4_d.png", ""},
      {button, 6, 3, 203, -4, 9, 0, 0, "6_n.png", "6_d.png", ""},
      {area, 7, 4, 151, 0, 0, 50, 60, "", "", "about:blank"},
      // Two buttons of a type share an id, as the window's commands go by type.
      {button, 8, 1, 201, 11, 12, 0, 0, "8_n.png", "8_d.png", ""},
  };
  // Links 3 and 5 build nothing, so eight links give six controls. This must be an assert, because
  // the loop indexes `expected` by the plan's size.
  ASSERT_EQ(plan.controls.size(), std::size(expected));
  for (size_t i = 0; i < plan.controls.size(); ++i) {
    const LoginControlPlan& got = plan.controls[i];
    const Expected& want = expected[i];
    SCOPED_TRACE("control " + std::to_string(i));
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.link, want.link);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.controlId, want.controlId);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.normalPicture, want.normal);
    EXPECT_EQ(got.pressedPicture, want.pressed);
    EXPECT_EQ(got.url, want.url);
  }
}

TEST(PlanLoginWindow, ASkippedWindowIsStillPlanned) {
  // `check` judges the pictures of a window that firstUrl skips, as notes.
  LauncherConfig config;
  // A first URL of more than two bytes clears `shown`, yet both links must still yield their
  // controls.
  ASSERT_TRUE(Load(config, "http://example.com/game", {{1, 0, 0, 0, 0, ""}, {4, 0, 0, 5, 5, ""}}));
  const LoginPlan plan = PlanLoginWindow(config);
  EXPECT_FALSE(plan.shown);
  ASSERT_EQ(plan.controls.size(), 2u);
  EXPECT_EQ(plan.controls[0].normalPicture, "1_n.png");
}

TEST(SkinEntryName, PicturesLieInTheArchivesConfigFolder) {
  // Entry names use a forward slash, and the picture name is appended unchanged.
  EXPECT_EQ(SkinEntryName("12_d.png"), "config/12_d.png");
  EXPECT_EQ(SkinEntryName("main1.png"), "config/main1.png");
}

}  // namespace
