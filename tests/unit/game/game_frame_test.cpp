#include "game/game_frame.h"

#include <gtest/gtest.h>

#include "sample_skin.h"

namespace {

// --- Hit test ---------------------------------------------------------------

struct HitCase {
  Point point;
  HitCode expected;
};

// A normal window at (100, 100, 1100, 730) with the sample skin.
const Rect kNormalWindow{100, 100, 1100, 730};

TEST(HitTestTest, SampleSkinNormalWindow) {
  const HitCase cases[] = {
      {{106, 127}, HitCode::TopLeft},  // corner zone includes its far edge
      {{107, 127}, HitCode::Client},   // one past the corner, no top edge
      {{100, 100}, HitCode::TopLeft},
      {{1094, 127}, HitCode::TopRight},
      {{1093, 127}, HitCode::Client},
      {{1094, 128}, HitCode::Client},  // below the corner, inside the right edge
      {{1097, 128}, HitCode::Right},
      {{102, 400}, HitCode::Left},
      {{103, 400}, HitCode::Left},  // L + w4 is still the edge
      {{104, 400}, HitCode::Client},
      {{1097, 400}, HitCode::Right},
      {{1096, 400}, HitCode::Client},
      {{600, 727}, HitCode::Bottom},
      {{600, 726}, HitCode::Client},
      {{1096, 725}, HitCode::BottomRight},
      {{1095, 725}, HitCode::Client},  // left of the corner, above the bottom edge
      {{1095, 727}, HitCode::Bottom},
      {{104, 725}, HitCode::BottomLeft},
      {{104, 724}, HitCode::Client},  // above the corner, inside the left edge
      {{600, 100}, HitCode::Client},  // no top edge
      {{600, 110}, HitCode::Client},  // title band: moved by our own drag
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point);
    EXPECT_EQ(HitTest(kNormalWindow, c.point, SampleFrame(), WindowMode::Normal), c.expected);
  }
}

TEST(HitTestTest, MaximizedAndFullScreenAreClientEverywhere) {
  // The first four points are corners or edges in the table above, so Client here can only come
  // from the mode.
  const Point points[] = {{100, 100}, {102, 400}, {1096, 725}, {600, 727}, {1099, 729}};
  for (WindowMode mode : {WindowMode::Maximized, WindowMode::FullScreen}) {
    for (const Point& p : points) {
      SCOPED_TRACE(testing::Message() << p);
      EXPECT_EQ(HitTest(kNormalWindow, p, SampleFrame(), mode), HitCode::Client);
    }
  }
}

// --- Cursor and sizing command ----------------------------------------------

struct CodeCase {
  // A plain int, because the system can hand over codes that are no sizing part of the frame, such
  // as -2 or 18.
  int hitCode;
  CursorId cursor;
  uint32_t sizeCommand;
};

TEST(FrameTables, CursorAndSizingCommandPerHitCode) {
  const CodeCase cases[] = {
      {1, CursorId::Arrow, 0},  // client
      {2, CursorId::Arrow, 0},  // caption
      {3, CursorId::Arrow, 0},  // system menu
      {5, CursorId::Arrow, 0},  // menu
      {10, CursorId::SizeWE, 0xF001},   {11, CursorId::SizeWE, 0xF002},   {12, CursorId::SizeNS, 0xF003},
      {13, CursorId::SizeNWSE, 0xF004}, {14, CursorId::SizeNESW, 0xF005}, {15, CursorId::SizeNS, 0xF006},
      {16, CursorId::SizeNESW, 0xF007}, {17, CursorId::SizeNWSE, 0xF008}, {0, CursorId::Arrow, 0},
      {-2, CursorId::Arrow, 0},  // HTTRANSPARENT
      {18, CursorId::Arrow, 0},  // HTBORDER
      {9, CursorId::Arrow, 0},   // HTMAXBUTTON
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.hitCode);
    EXPECT_EQ(CursorForHitCode(c.hitCode), c.cursor);
    EXPECT_EQ(SizeCommandForHitCode(c.hitCode), c.sizeCommand);
  }
}

// --- Minimum size -----------------------------------------------------------

TEST(MinimumSize, ConfiguredSizeLimitedByTheWorkArea) {
  EXPECT_EQ(MinimumWindowSize(1000, 630, {1920, 1040}), (Size{1000, 630}));
  EXPECT_EQ(MinimumWindowSize(1000, 630, {800, 600}), (Size{800, 600}));
  // Width and height are limited separately: 1000 fits into 1920 and stays, while 630 is cut to
  // 600.
  EXPECT_EQ(MinimumWindowSize(1000, 630, {1920, 600}), (Size{1000, 600}));
}

struct ClampCase {
  const char* name;
  Rect proposed;
  Rect expected;
};

TEST(MinimumSize, TooSmallRectanglesGrowRightAndDown) {
  const Size minimum{1000, 630};
  // The left and top sides stay where they were proposed, whichever side is being dragged. From
  // 400 to 1300 is only 900 wide, so the right side moves to 400 + 1000 = 1400. An inverted
  // rectangle has a negative size and is treated as too small in the same way.
  const ClampCase cases[] = {
      {"large enough", {300, 100, 1300, 730}, {300, 100, 1300, 730}},
      {"left edge dragged past the minimum", {400, 100, 1300, 730}, {400, 100, 1400, 730}},
      {"top edge dragged past the minimum", {300, 300, 1300, 730}, {300, 300, 1300, 930}},
      {"both", {300, 100, 600, 200}, {300, 100, 1300, 730}},
      {"inverted", {300, 100, 200, 50}, {300, 100, 1300, 730}},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClampToMinimumSize(c.proposed, minimum), c.expected);
  }
}

// --- Title band drag --------------------------------------------------------

struct DragCase {
  const char* name;
  uint32_t keys;
  Point point;
  bool maximized;
  bool fullScreen;
  bool moves;
  Point offset;
};

TEST(TitleBandDragTest, MovesOnlyWithTheLeftButtonAloneInTheBandOfANormalWindow) {
  const Point anchor{200, 10};
  const uint32_t kShift = 0x0004;
  const uint32_t kControl = 0x0008;
  const uint32_t kRight = 0x0002;
  // The offset is the point minus the anchor: (230, 5) minus (200, 10) is (30, -5). A band height
  // of 27 covers rows 0 to 26, so y = 27 is already outside. The key state must be the left button
  // and nothing else, which is why an added Ctrl, Shift or right button stops the drag.
  const DragCase cases[] = {
      {"drag", kMkLButton, {230, 5}, false, false, true, {30, -5}},
      {"last row of the band", kMkLButton, {190, 26}, false, false, true, {-10, 16}},
      {"first row below the band", kMkLButton, {230, 27}, false, false, false, {}},
      {"with Ctrl", kMkLButton | kControl, {230, 5}, false, false, false, {}},
      {"with Shift", kMkLButton | kShift, {230, 5}, false, false, false, {}},
      {"with the right button too", kMkLButton | kRight, {230, 5}, false, false, false, {}},
      {"no button", 0, {230, 5}, false, false, false, {}},
      {"maximized", kMkLButton, {230, 5}, true, false, false, {}},
      {"full screen", kMkLButton, {230, 5}, false, true, false, {}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    // TitleBandDrag may change the anchor it is given, so each case works on its own copy.
    Point a = anchor;
    const DragDecision d = TitleBandDrag(c.keys, c.point, c.maximized, c.fullScreen, 27, a);
    EXPECT_EQ(d.move, c.moves);
    if (c.moves) {
      EXPECT_EQ(d.offset, c.offset);
      EXPECT_EQ(a, anchor) << "the anchor holds for the whole drag";
    } else {
      // A move that does not drag stores the present point, so a later drag is measured from where
      // the cursor last was and the window does not jump.
      EXPECT_EQ(a, c.point) << "every other move re-anchors";
    }
  }
}

TEST(TitleBandDragTest, NoMoveWhileTheCursorIsOnTheAnchor) {
  Point anchor{200, 10};
  // All the other conditions for a drag are met; the zero offset alone prevents the move.
  const DragDecision d = TitleBandDrag(kMkLButton, {200, 10}, false, false, 27, anchor);
  EXPECT_FALSE(d.move);
  EXPECT_EQ(anchor, (Point{200, 10}));
}

// --- Title band double-click ------------------------------------------------

struct DoubleClickCase {
  int clickY;
  bool fullScreen;
  bool switches;
};

TEST(TitleBandDoubleClick, StrictlyInsideTheBandBelowThePlacementTop) {
  const int top = 100;
  const DoubleClickCase cases[] = {
      {100, false, false},                                           // on the top line
      {101, false, true},  {126, false, true}, {127, false, false},  // one pixel below the band
      {50, false, false},  {110, true, false},                       // ignored in full screen
  };
  for (const DoubleClickCase& c : cases) {
    SCOPED_TRACE(c.clickY);
    EXPECT_EQ(IsTitleBandDoubleClick(top, c.clickY, 27, c.fullScreen), c.switches);
  }
}

}  // namespace
