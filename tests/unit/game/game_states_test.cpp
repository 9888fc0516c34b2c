#include "game/game_states.h"

#include <gtest/gtest.h>

#include "sample_skin.h"

namespace {

struct CenterCase {
  const char* name;
  Rect workArea;
  int width;
  int height;
  Rect expected;
};

// The offset is half the spare room, added to the work area's own origin: (1920 - 1000) / 2 = 460,
// and with a taskbar of 60 on the left 520. When the window is larger than the area the spare room
// is negative, and the edge of the area is used instead, so the title band and its buttons are not
// pushed out at the top. The size is never reduced.
TEST(FirstNormalRect, CentredInTheWorkAreaNeverBeforeItsEdge) {
  const CenterCase cases[] = {
      {"1920 x 1040", {0, 0, 1920, 1040}, 1000, 630, {460, 205, 1460, 835}},
      {"odd difference truncates", {0, 0, 1921, 1041}, 1000, 630, {460, 205, 1460, 835}},
      {"narrower than the width", {0, 0, 800, 1040}, 1000, 630, {0, 205, 1000, 835}},
      {"lower than the height", {0, 0, 1920, 600}, 1000, 630, {460, 0, 1460, 630}},
      {"taskbar on the left", {60, 0, 1980, 1040}, 1000, 630, {520, 205, 1520, 835}},
      {"taskbar on top, narrow", {0, 40, 800, 1080}, 1000, 630, {0, 245, 1000, 875}},
  };
  for (const CenterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CenteredNormalRect(c.workArea, c.width, c.height), c.expected);
  }
}

TEST(FullScreen, RectangleMakesTheClientCoverTheScreen) {
  // Borderless: the window is the client area.
  EXPECT_EQ(FullScreenRect({0, 0, 1920, 1040}, {0, 0, 1920, 1040}, {1920, 1080}), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(FullScreenRect({300, 200, 1300, 830}, {300, 200, 1300, 830}, {1920, 1080}),
            (Rect{0, 0, 1920, 1080}));
  // With a frame of 3 pixels at the sides and bottom and 30 at the top.
  EXPECT_EQ(FullScreenRect({10, 20, 810, 620}, {13, 50, 807, 617}, {1920, 1080}),
            (Rect{-3, -30, 1923, 1083}));
}

// Fields not set here keep their defaults, so two results compare equal only if the code under
// test left those fields alone too.
Placement PlacementAt(const Rect& r) {
  Placement p;
  p.showCmd = kShowNormal;
  p.normalPosition = r;
  return p;
}

// Every test gets a fresh state object, so each one has to run StartUp itself before it relies on
// the window being maximized.
class GameWindowStatesTest : public testing::Test {
 protected:
  const Rect kWorkArea{0, 0, 1920, 1040};
  const Rect kScreen{0, 0, 1920, 1080};
  // A 1000 x 630 window centred in kWorkArea, the size all the tests pass to Restore.
  const Rect kCentred{460, 205, 1460, 835};
  GameWindowStates states;

  // The start-up sequence: maximize over the work area.
  void StartUp() {
    const Placement set = states.Maximize(PlacementAt({0, 0, 300, 200}), kWorkArea);
    EXPECT_EQ(set, PlacementAt(kWorkArea));
  }
};

TEST_F(GameWindowStatesTest, StartsMaximizedAndFirstRestoreCentres) {
  EXPECT_EQ(states.Mode(), WindowMode::Normal);
  StartUp();
  EXPECT_EQ(states.Mode(), WindowMode::Maximized);
  EXPECT_FALSE(states.IsNormalRectKnown()) << "the dialog's own first placement is no normal rect";

  EXPECT_EQ(states.Restore(kWorkArea, 1000, 630), kCentred);
  EXPECT_EQ(states.Mode(), WindowMode::Normal);
  EXPECT_TRUE(states.IsNormalRectKnown());
}

TEST_F(GameWindowStatesTest, RestoreReturnsToWhereTheUserLeftTheWindow) {
  StartUp();
  states.Restore(kWorkArea, 1000, 630);
  const Rect moved{100, 50, 1200, 750};
  // The window is normal at this point, so the placement passed in is where the user left it and
  // is kept for the next Restore.
  states.Maximize(PlacementAt(moved), kWorkArea);
  // A second maximize reads the maximized placement; it must not become the
  // normal rectangle.
  states.Maximize(PlacementAt(kWorkArea), kWorkArea);
  EXPECT_EQ(states.Restore(kWorkArea, 1000, 630), moved);
}

TEST_F(GameWindowStatesTest, FullScreenFromMaximizedReturnsMaximized) {
  StartUp();
  Placement before = PlacementAt(kWorkArea);
  // A value PlacementAt does not set, so that the comparison after leaving full screen shows
  // whether fields other than the rectangle survive.
  before.maxPosition = Point{-1, -1};
  const Placement set = states.EnterFullScreen(before, kScreen);
  EXPECT_EQ(set, PlacementAt(kScreen));
  EXPECT_EQ(states.Mode(), WindowMode::FullScreen);
  // IsMaximized still reports the state underneath while Mode reports FullScreen; that is what
  // decides the mode to return to.
  EXPECT_TRUE(states.IsMaximized());

  const GameWindowStates::FullScreenExit exit = states.LeaveFullScreen();
  EXPECT_EQ(exit.returnPlacement, before) << "the whole placement comes back";
  EXPECT_EQ(exit.next, WindowMode::Maximized);
  EXPECT_FALSE(states.IsFullScreen());
  EXPECT_FALSE(states.IsNormalRectKnown()) << "entering from maximized keeps no normal rect";
}

TEST_F(GameWindowStatesTest, FullScreenFromNormalReturnsToTheSameRectangle) {
  StartUp();
  states.Restore(kWorkArea, 1000, 630);
  const Rect moved{100, 50, 1200, 750};
  states.EnterFullScreen(PlacementAt(moved), kScreen);
  EXPECT_EQ(states.Mode(), WindowMode::FullScreen);
  EXPECT_FALSE(states.IsMaximized());

  const GameWindowStates::FullScreenExit exit = states.LeaveFullScreen();
  EXPECT_EQ(exit.next, WindowMode::Normal);
  EXPECT_EQ(exit.returnPlacement.normalPosition, moved);
  // Entering full screen from normal also records the normal rectangle, so a later Restore gives
  // the moved one and does not centre.
  EXPECT_EQ(states.Restore(kWorkArea, 1000, 630), moved);
}

TEST_F(GameWindowStatesTest, FullScreenRoundTripKeepsTheNormalRectForLater) {
  StartUp();
  states.Restore(kWorkArea, 1000, 630);
  states.Maximize(PlacementAt(kCentred), kWorkArea);
  states.EnterFullScreen(PlacementAt(kWorkArea), kScreen);
  EXPECT_EQ(states.LeaveFullScreen().next, WindowMode::Maximized);
  // The placement passed here is still the full-screen one. It must not replace the normal
  // rectangle recorded by the first Maximize, or Restore would return a window the size of the
  // screen.
  states.Maximize(PlacementAt(kScreen), kWorkArea);
  EXPECT_EQ(states.Restore(kWorkArea, 1000, 630), kCentred);
}

}  // namespace
