#include "game/game_geometry.h"

#include <iterator>

#include <gtest/gtest.h>

#include "sample_skin.h"

namespace {

// --- Frame pieces and button sprites from the configuration ---------------

TEST(FramePieces, EachKeyNamesItsPictureByOneBasedNumber) {
  const std::vector<GamePicEntry> pics = {Pic(0, 0, 6, 27), Pic(10, 0, 2, 27, 5), Pic(20, 40, 3, 9)};
  // Pieces 5..8 name nothing: 0, negative, one past the last, far past it.
  const std::array<int32_t, 8> keys = {1, 2, 3, 3, 0, -1, 4, 1000};
  const auto pieces = ComputeFramePieces(keys, pics);

  EXPECT_EQ(pieces[0].source, XYWH(0, 0, 6, 27));
  EXPECT_EQ(pieces[1].source, XYWH(10, 0, 2, 27));  // interval plays no part
  EXPECT_EQ(pieces[2].source, XYWH(20, 40, 3, 9));
  EXPECT_EQ(pieces[3].source, XYWH(20, 40, 3, 9));
  EXPECT_EQ(pieces[2].width, 3);
  EXPECT_EQ(pieces[2].height, 9);
  for (size_t i = 4; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(pieces[i].source, Rect{});
    EXPECT_EQ(pieces[i].width, 0);
    EXPECT_EQ(pieces[i].height, 0);
  }

  const FrameSizes sizes = SizesOf(pieces);
  EXPECT_EQ(sizes.W(1), 6);
  EXPECT_EQ(sizes.H(2), 27);
  EXPECT_EQ(sizes.W(5), 0);
  EXPECT_EQ(sizes.H(8), 0);
}

struct SpriteCase {
  const char* name;
  int32_t image;
  // Whether sprites are produced at all; when false, the expected rectangles are not looked at.
  bool made;
  ButtonSprites expected;
};

TEST(ButtonSpritesTest, ThreeFramesStackedDownwardsWithTheInterval) {
  const std::vector<GamePicEntry> pics = {Pic(0, 0, 6, 27), Pic(100, 20, 28, 18, 2),  // picture 2
                                          Pic(5, 7, 10, 10)};                         // picture 3, no gap
  const SpriteCase cases[] = {
      {"with interval", 2, true, {XYWH(100, 20, 28, 18), XYWH(100, 40, 28, 18), XYWH(100, 60, 28, 18)}},
      {"no interval", 3, true, {XYWH(5, 7, 10, 10), XYWH(5, 17, 10, 10), XYWH(5, 27, 10, 10)}},
      {"image 0", 0, false, {}},
      {"negative image", -2, false, {}},
      {"one past the last picture", 4, false, {}},
  };
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonSprites sprites;
    ASSERT_EQ(ComputeButtonSprites(Button(-28, 2, 5, c.image), pics, sprites), c.made);
    if (c.made) {
      EXPECT_EQ(sprites.normal, c.expected.normal);
      EXPECT_EQ(sprites.down, c.expected.down);
      EXPECT_EQ(sprites.over, c.expected.over);
    }
  }
}

// --- Layout -----------------------------------------------------------------

struct BrowserCase {
  Size window;
  bool maximized;
  Rect expected;
};

// A normal window loses the 27-pixel band at the top and 3 pixels at each side and the bottom:
// 1000 - 3 - 3 = 994 and 630 - 27 - 3 = 600. A maximized one has no side or bottom edges, so only
// the band is taken off: 630 - 27 = 603.
TEST(Layout, BrowserSitsBelowTheTitleBandInsideTheEdges) {
  const BrowserCase cases[] = {
      {{1000, 630}, false, XYWH(3, 27, 994, 600)},
      {{1920, 1040}, false, XYWH(3, 27, 1914, 1010)},
      {{1000, 630}, true, XYWH(0, 27, 1000, 603)},
      {{1920, 1040}, true, XYWH(0, 27, 1920, 1013)},
  };
  for (const BrowserCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height
                                    << (c.maximized ? " maximized" : " normal"));
    EXPECT_EQ(BrowserRect(c.window, c.maximized, SampleFrame()), c.expected);
  }
}

struct ButtonCase {
  const char* name;
  int32_t x;
  bool maximized;
  int expectedLeft;
};

// The left edge is the window width plus x, less the width of the right edge piece when the window
// is normal. For x = -28 that gives 1000 - 28 = 972 maximized and 1000 - 3 - 28 = 969 normal.
// Results beyond the window are kept as they are, not clamped, and y is the same in both states.
TEST(Layout, ButtonXCountsFromTheRightEdgeAndInsideTheFrameWhenNormal) {
  const int W = 1000;
  const GamePicEntry pic = Pic(0, 0, 28, 18);
  const ButtonCase cases[] = {
      {"flush right when maximized", -28, true, W - 28},
      {"inside the 3-pixel edge when normal", -28, false, W - 31},
      {"x 0 maximized lies beyond the window", 0, true, W},
      {"x 0 normal starts at the right edge piece", 0, false, W - 3},
      {"positive x is off the window", 40, true, W + 40},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect r = ButtonRect(W, c.maximized, SampleFrame(), Button(c.x, 2, 5, 1), pic);
    EXPECT_EQ(r, XYWH(c.expectedLeft, 2, 28, 18));
  }
}

TEST(Layout, ChildrenInBothStates) {
  const std::vector<GamePicEntry> pics = {Pic(0, 0, 28, 18), Pic(0, 60, 24, 20)};
  const std::vector<GameButtonEntry> entries = {
      Button(-28, 2, 5, 1),   // close
      Button(-56, 2, 6, 2),   // maximize ...
      Button(-56, 2, 10, 2),  // ... and restore share a place
      Button(-90, 4, 7, 0),   // no picture: never created
  };
  // Buttons exist for entries 0..2 only, in creation order.
  const std::vector<size_t> created = {0, 1, 2};
  const Size window{1200, 800};

  // The entry's x gives the place and its picture gives the size: 1200 - 56 = 1144 with the 24 x
  // 20 of picture 2. Entries 1 and 2 agree in x, y and image and differ only in type, so their
  // rectangles must be equal.
  const ChildLayout maximized = ComputeLayout(window, true, SampleFrame(), entries, pics, created);
  ASSERT_EQ(maximized.buttons.size(), 3u);
  EXPECT_EQ(maximized.buttons[0], XYWH(1172, 2, 28, 18));
  EXPECT_EQ(maximized.buttons[1], XYWH(1144, 2, 24, 20));
  EXPECT_EQ(maximized.buttons[2], maximized.buttons[1]);
  EXPECT_EQ(maximized.browser, XYWH(0, 27, 1200, 773));

  // Everything from the right moves in by the 3-pixel edge, 1172 to 1169 and 1144 to 1141, and the
  // browser shrinks to 1200 - 6 by 800 - 30.
  const ChildLayout normal = ComputeLayout(window, false, SampleFrame(), entries, pics, created);
  ASSERT_EQ(normal.buttons.size(), 3u);
  EXPECT_EQ(normal.buttons[0], XYWH(1169, 2, 28, 18));
  EXPECT_EQ(normal.buttons[1], XYWH(1141, 2, 24, 20));
  EXPECT_EQ(normal.browser, XYWH(3, 27, 1194, 770));
}

TEST(Layout, EntryIndexNamingNoEntryGivesAnEmptyRectangle) {
  const std::vector<GamePicEntry> pics = {Pic(0, 0, 28, 18)};
  const std::vector<GameButtonEntry> entries = {Button(-28, 2, 5, 1)};
  // Index 5 is past the single entry. Its slot is filled with an empty rectangle, not skipped, so
  // that the button for index 0 is still found at position 1 of the result.
  const ChildLayout layout = ComputeLayout({800, 600}, true, SampleFrame(), entries, pics, {5, 0});
  ASSERT_EQ(layout.buttons.size(), 2u);
  EXPECT_EQ(layout.buttons[0], Rect{});
  EXPECT_EQ(layout.buttons[1], XYWH(772, 2, 28, 18));
}

TEST(Layout, ExtremeConfigurationValuesSaturateInsteadOfOverflowing) {
  // With top, height and interval all at INT32_MAX, the third frame lies far outside the 32-bit
  // range. Signed overflow is undefined in C++, so the sums have to be clamped; a wrapped value
  // would turn up as a negative coordinate.
  const std::vector<GamePicEntry> pics = {Pic(0, INT32_MAX, 28, INT32_MAX, INT32_MAX)};
  ButtonSprites sprites;
  ASSERT_TRUE(ComputeButtonSprites(Button(0, 0, 5, 1), pics, sprites));
  EXPECT_EQ(sprites.over.top, INT32_MAX);
  EXPECT_EQ(sprites.over.bottom, INT32_MAX);

  // 1000 - 3 + INT32_MAX is 997 too large and must stop at INT32_MAX.
  const Rect r = ButtonRect(1000, false, SampleFrame(), Button(INT32_MAX, 0, 5, 1), pics[0]);
  EXPECT_EQ(r.left, INT32_MAX);
}

// --- Paint plan -------------------------------------------------------------

TEST(PaintPlanTest, FullScreenDrawsNothingOfTheSkinAndNoTitle) {
  const PaintPlan plan = ComputePaintPlan({1920, 1080}, WindowMode::FullScreen, SampleFrame());
  EXPECT_TRUE(plan.steps.empty());
  EXPECT_FALSE(plan.drawTitle);
}

TEST(PaintPlanTest, MaximizedDrawsOnlyTheTitleBandThenTheTitle) {
  // Without side edges and corners the band, piece 2, is stretched over the full 1920 pixels from
  // x = 0 instead of starting after a corner.
  const PaintPlan plan = ComputePaintPlan({1920, 1040}, WindowMode::Maximized, SampleFrame());
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.steps[0].piece, 2);
  EXPECT_EQ(plan.steps[0].dest, XYWH(0, 0, 1920, 27));
  EXPECT_TRUE(plan.drawTitle);
}

TEST(PaintPlanTest, NormalDrawsCornersThenTheEdgesBetweenThem) {
  // Top corners of different widths: the top piece must touch both.
  FrameSizes frame({{{6, 27}, {1, 27}, {10, 30}, {3, 1}, {5, 1}, {4, 5}, {1, 3}, {7, 6}}});
  const int W = 1000;
  const int H = 630;
  const PaintStep expected[] = {
      {1, XYWH(0, 0, 6, 27)},          {3, XYWH(W - 10, 0, 10, 30)},        {2, XYWH(6, 0, W - 6 - 10, 27)},
      {4, XYWH(0, 27, 3, H - 27 - 5)}, {5, XYWH(W - 5, 30, 5, H - 30 - 6)}, {6, XYWH(0, H - 5, 4, 5)},
      {8, XYWH(W - 7, H - 6, 7, 6)},   {7, XYWH(4, H - 3, W - 4 - 7, 3)},
  };
  const PaintPlan plan = ComputePaintPlan({W, H}, WindowMode::Normal, frame);
  ASSERT_EQ(plan.steps.size(), std::size(expected));
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan.steps[i].piece, expected[i].piece);
    EXPECT_EQ(plan.steps[i].dest, expected[i].dest);
  }
  EXPECT_EQ(plan.steps[2].dest.left, plan.steps[0].dest.right);
  EXPECT_EQ(plan.steps[2].dest.right, plan.steps[1].dest.left);
  EXPECT_EQ(plan.steps[7].dest.left, plan.steps[5].dest.right);
  EXPECT_EQ(plan.steps[7].dest.right, plan.steps[6].dest.left);
  EXPECT_TRUE(plan.drawTitle);
}

TEST(PaintPlanTest, EmptyPiecesAreLeftOutButKeepTheirPlaceInTheGeometry) {
  // Piece 3 named no picture: not drawn, and the top piece runs to the edge.
  FrameSizes frame({{{6, 27}, {1, 27}, {0, 0}, {3, 1}, {3, 1}, {4, 5}, {1, 3}, {4, 5}}});
  // A missing corner counts as 0 wide, so the top piece gets 800 - 6 - 0 = 794 pixels and seven of
  // the eight pieces remain.
  const PaintPlan plan = ComputePaintPlan({800, 600}, WindowMode::Normal, frame);
  ASSERT_EQ(plan.steps.size(), 7u);
  for (const PaintStep& step : plan.steps) {
    EXPECT_NE(step.piece, 3);
    if (step.piece == 2) {
      EXPECT_EQ(step.dest, XYWH(6, 0, 794, 27));
    }
  }
}

}  // namespace
