// The portable rules of the skin widgets: centring, link URLs and the
// button's choice of picture.
#include <gtest/gtest.h>

#include "skin/skin_rules.h"

namespace {

struct CentreCase {
  int outerWidth, outerHeight;
  int left, top, right, bottom;
  int x, y;
};

TEST(CentreOnWorkArea, TruncatesEachHalfTowardZero) {
  const CentreCase cases[] = {
      {606, 429, 0, 0, 1920, 1040, 657, 305},
      // Narrower than the window by 3: -1, not -2 (no flooring).
      {1003, 429, 0, 0, 1000, 1040, -1, 305},
      {1003, 1045, 0, 0, 1000, 1040, -1, -2},
      // A work area that does not start at the origin (task bar left, top).
      {606, 429, 60, 30, 1980, 1080, 717, 340},
      {100, 100, -1920, 0, 0, 1080, -1010, 490},
  };
  for (const CentreCase& c : cases) {
    const SkinPoint p = CentreOnWorkArea(c.outerWidth, c.outerHeight, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(p.x, c.x) << c.outerWidth << " in " << c.left << ".." << c.right;
    EXPECT_EQ(p.y, c.y) << c.outerHeight << " in " << c.top << ".." << c.bottom;
  }
}

TEST(MakeLinkUrl, EverySemicolonBecomesAnAmpersand) {
  const std::pair<const char*, const char*> cases[] = {
      {"a=1;b=2", "a=1&b=2"},
      {"http://h/p?x=1;y=2;z=3", "http://h/p?x=1&y=2&z=3"},
      {";;", "&&"},
      {"", ""},
      {"no-separators", "no-separators"},
  };
  for (const auto& [configured, url] : cases) EXPECT_EQ(MakeLinkUrl(configured), url) << configured;
}

TEST(ChooseButtonPicture, FirstMatchingRowWins) {
  struct Case {
    ButtonLook look;
    ButtonPicture picture;
  };
  const Case cases[] = {
      {{false, false, true, true, true}, ButtonPicture::Normal},
      {{false, true, true, true, true}, ButtonPicture::Over},
      {{false, true, true, true, false}, ButtonPicture::Normal},  // no over image: normal
      {{true, true, true, true, true}, ButtonPicture::Down},      // pressed beats hover
      {{true, false, true, false, true}, ButtonPicture::Face},    // pressed without down image
      {{true, false, false, true, false}, ButtonPicture::Down},   // pressed needs no normal image
      {{false, true, false, true, true}, ButtonPicture::Face},    // no normal image beats hover
      {{false, false, false, false, false}, ButtonPicture::Face},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseButtonPicture(c.look), c.picture)
        << "pressed " << c.look.pressed << " hover " << c.look.hover << " normal " << c.look.hasNormal
        << " down " << c.look.hasDown << " over " << c.look.hasOver;
  }
}

TEST(PushedStateChange, OnlyWhenThePointerCrossesTheEdge) {
  bool pushed = false;
  EXPECT_TRUE(PushedStateChange(true, false, &pushed));
  EXPECT_TRUE(pushed);
  EXPECT_TRUE(PushedStateChange(false, true, &pushed));
  EXPECT_FALSE(pushed);
  pushed = true;
  EXPECT_FALSE(PushedStateChange(true, true, &pushed));
  EXPECT_FALSE(PushedStateChange(false, false, &pushed));
  EXPECT_TRUE(pushed);  // untouched when nothing changes
}

}  // namespace
