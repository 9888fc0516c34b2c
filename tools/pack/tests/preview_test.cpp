// `preview` and the layout warnings of `check`. The pictures are checked
// pixel by pixel on small skins whose every picture has known colours, so a
// piece, button or area drawn in the wrong place, from the wrong source or
// with the wrong blending shows up as a wrong colour at a known point.

#include <gtest/gtest.h>

#include <climits>

#include "commands.h"
#include "file_io.h"
#include "pack_test_support.h"
#include "preview_canvas.h"
#include "preview_command.h"
#include "preview_scene.h"

namespace {

void WritePicture(const std::string& path, const Canvas& canvas) {
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(canvas, png));
  WriteBytes(path, png);
}

Canvas ReadPicture(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  Canvas canvas;
  EXPECT_TRUE(ReadFileBytes(path, bytes, why) && DecodePng(bytes, canvas, why)) << path << why;
  return canvas;
}

::testing::AssertionResult PixelIs(const Canvas& c, int x, int y, Rgba want) {
  const Rgba got = c.At(x, y);
  if (got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << "," << int(got.b)
         << "," << int(got.a) << ", expected " << int(want.r) << "," << int(want.g) << "," << int(want.b)
         << "," << int(want.a);
}

// style.png whose pixel (x, y) is (10x, 10y, 77): any drawn piece or sprite
// tells by its colour which source pixel it came from.
Canvas PositionCodedSheet() {
  Canvas sheet(24, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x)
      sheet.Fill(Rect{x, y, x + 1, y + 1},
                 Rgba{static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y), 77, 255});
  return sheet;
}

Rgba SheetAt(int x, int y) {
  return Rgba{static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y), 77, 255};
}

const Rgba kBrowserFill{36, 40, 48, 255};

// Frame: 2 x 3 top corners, a 3-pixel title band, 1-pixel sides and bottom.
// Buttons: maximize (6) and restore (10) at the same place, 4 x 2 sprites.
const char kRenderConfig[] =
    "[global]\r\ntitle=A\r\ntitlex=20\r\ntitley=-3\r\ntitleColor=255\r\nlogx=30\r\nlogy=0\r\n"
    "gameheader=game:\r\nlinkCount=4\r\nloginCenterColor=65280\r\nminGameWidth=60\r\n"
    "minGameHeight=40\r\npicCount=10\r\ngameButtonCount=2\r\n"
    "edgeImage1=1\r\nedgeImage2=2\r\nedgeImage3=3\r\nedgeImage4=4\r\nedgeImage5=5\r\n"
    "edgeImage6=6\r\nedgeImage7=7\r\nedgeImage8=8\r\n"
    "[link1]\r\ntype=1\r\nx=5\r\ny=6\r\n"
    "[link2]\r\ntype=4\r\nx=20\r\ny=2\r\nwidth=10\r\nheight=10\r\n"
    "[link3]\r\ntype=2\r\nx=0\r\ny=20\r\n"
    "[link4]\r\ntype=4\r\nx=30\r\ny=15\r\nwidth=8\r\nheight=8\r\n"
    "[gamePic1]\r\nx=0\r\ny=0\r\nwidth=2\r\nheight=3\r\n"
    "[gamePic2]\r\nx=2\r\ny=0\r\nwidth=1\r\nheight=3\r\n"
    "[gamePic3]\r\nx=3\r\ny=0\r\nwidth=2\r\nheight=3\r\n"
    "[gamePic4]\r\nx=0\r\ny=3\r\nwidth=1\r\nheight=1\r\n"
    "[gamePic5]\r\nx=1\r\ny=3\r\nwidth=1\r\nheight=1\r\n"
    "[gamePic6]\r\nx=2\r\ny=3\r\nwidth=2\r\nheight=2\r\n"
    "[gamePic7]\r\nx=4\r\ny=3\r\nwidth=1\r\nheight=1\r\n"
    "[gamePic8]\r\nx=5\r\ny=3\r\nwidth=2\r\nheight=2\r\n"
    "[gamePic9]\r\nx=10\r\ny=0\r\nwidth=4\r\nheight=2\r\ninterval=1\r\n"
    "[gamePic10]\r\nx=16\r\ny=0\r\nwidth=4\r\nheight=2\r\ninterval=1\r\n"
    "[gamebutton1]\r\ntype=6\r\nimage=9\r\nx=-10\r\n"
    "[gamebutton2]\r\ntype=10\r\nimage=10\r\nx=-10\r\n";

class PreviewPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skin = m_dir / "skin";
    WriteText(skin + "/cg.txt", kRenderConfig);
    // Half-transparent blue over the whole window.
    WritePicture(skin + "/main1.png", Canvas(40, 30, Rgba{0, 0, 255, 128}));
    // Fully transparent red: buttons are copied, so alpha must not matter.
    WritePicture(skin + "/1_n.png", Canvas(4, 3, Rgba{255, 0, 0, 0}));
    WritePicture(skin + "/1_d.png", Canvas(4, 3, Rgba{0, 0, 0, 255}));
    // No 3_n.png: the login window stops building at link3, so link4's page
    // area never appears.
    WritePicture(skin + "/style.png", PositionCodedSheet());
    WritePicture(skin + "/logo.png", Canvas(2, 2, Rgba{1, 2, 3, 0}));

    // No font files: the title in the built-in font, known pixel by pixel.
    PreviewOptions options{skin, m_dir / "out", Size{64, 48}, {}};
    CommandOutput output;
    ASSERT_EQ(RunPreviewCommand(options, output), kExitOk) << output.err;
    m_login = ReadPicture(m_dir / "out/login.png");
    m_normal = ReadPicture(m_dir / "out/game-normal.png");
    m_maximized = ReadPicture(m_dir / "out/game-maximized.png");
  }

  ScratchDir m_dir;
  Canvas m_login, m_normal, m_maximized;
};

TEST_F(PreviewPictures, SizesAreTheSkinTheConfiguredNormalWindowAndTheWorkArea) {
  EXPECT_EQ(m_login.Width(), 40);
  EXPECT_EQ(m_login.Height(), 30);
  EXPECT_EQ(m_normal.Width(), 60);
  EXPECT_EQ(m_normal.Height(), 40);
  EXPECT_EQ(m_maximized.Width(), 64);
  EXPECT_EQ(m_maximized.Height(), 48);
}

TEST_F(PreviewPictures, IconIsShownAtEverySizePackWritesWhenTheSkinHasOne) {
  PreviewOptions options{m_dir / "skin", m_dir / "again", Size{64, 48}, {}};
  CommandOutput output;
  ASSERT_EQ(RunPreviewCommand(options, output), kExitOk) << output.err;
  EXPECT_NE(output.out.find("note: no icon.png: the launchers show their own icon"), std::string::npos);
  EXPECT_FALSE(FileExists(m_dir / "again/icon.png"));

  const Rgba red{200, 10, 10, 255};
  WritePicture(m_dir / "skin/icon.png", Canvas(512, 512, red));
  output = CommandOutput{};
  ASSERT_EQ(RunPreviewCommand(options, output), kExitOk) << output.err;
  const Canvas icon = ReadPicture(m_dir / "again/icon.png");
  // 256, 64, 48, 40, 32, 24, 20 and 16 side by side, 16 pixels apart and
  // around, standing on one line.
  EXPECT_EQ(icon.Width(), 16 + 500 + 8 * 16);
  EXPECT_EQ(icon.Height(), 256 + 2 * 16);
  const auto isRed = [&](int x, int y) {
    const Rgba p = icon.At(x, y);
    return p.r == red.r && p.g == red.g && p.b == red.b;
  };
  EXPECT_TRUE(isRed(16, 16));                   // the 256 picture's corner
  EXPECT_TRUE(isRed(612 + 15, 256 + 16 - 16));  // the 16 picture's top right
  EXPECT_FALSE(isRed(612 + 16, 256 + 16 - 16));
  EXPECT_FALSE(isRed(612, 256 + 16 - 17));
  EXPECT_FALSE(isRed(8, 8));
}

TEST_F(PreviewPictures, LoginSkinIsBlendedOverTheCheckerboard) {
  // Over a light (204) square: 204 * 127/255 + channel * 128/255.
  EXPECT_TRUE(PixelIs(m_login, 1, 1, Rgba{102, 102, 230, 255}));
  // Over a dark (170) square.
  EXPECT_TRUE(PixelIs(m_login, 9, 1, Rgba{85, 85, 213, 255}));
}

// The controls lie 3 pixels inside the picture's corner, where the window's
// client area starts: link1 at x, y = 5, 6 shows at (8, 9).
TEST_F(PreviewPictures, LoginButtonsAndPageAreasAreDrawnWhereTheWindowPutsThem) {
  EXPECT_FALSE(PixelIs(m_login, 7, 9, Rgba{255, 0, 0, 255}));
  EXPECT_FALSE(PixelIs(m_login, 8, 8, Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(m_login, 8, 9, Rgba{255, 0, 0, 255}));  // link1, alpha ignored
  EXPECT_TRUE(PixelIs(m_login, 11, 11, Rgba{255, 0, 0, 255}));
  EXPECT_FALSE(PixelIs(m_login, 12, 11, Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(m_login, 23, 5, Rgba{255, 196, 0, 255}));  // link2's outline
  EXPECT_TRUE(PixelIs(m_login, 28, 11, Rgba{0, 255, 0, 255}));   // loginCenterColor inside
  EXPECT_FALSE(PixelIs(m_login, 37, 22, Rgba{0, 255, 0, 255}));  // link4: never built
}

// Each button carries its section's number on a plate right below it: here
// the number alone, as the 4-pixel-wide button has no room for "[link1]".
TEST_F(PreviewPictures, LoginButtonsAreLabelledWithTheirLinkNumber) {
  // The plate starts a pixel below the button (which ends at y 12), its text
  // 2 pixels in; '1' inks its glyph's middle column in rows 0 to 6.
  const Rgba white{255, 255, 255, 255};
  EXPECT_TRUE(PixelIs(m_login, 8 + 2 + 2, 13 + 2, white));
  EXPECT_TRUE(PixelIs(m_login, 8 + 2 + 2, 13 + 2 + 6, white));
  EXPECT_FALSE(PixelIs(m_login, 8 + 2 + 2, 13 + 2 + 7, white));
  EXPECT_FALSE(PixelIs(m_login, 8 + 2 + 4, 13 + 2 + 3, white));
}

TEST_F(PreviewPictures, LoginControlPlacesAreTheDrawnRectangles) {
  std::vector<uint8_t> text = ReadBytes(m_dir / "skin/cg.txt");
  LauncherConfig config;
  ASSERT_TRUE(config.LoadConfigData(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(config.ParseConfig());
  const PictureSize sizes = [](const std::string& name, Size& size) {
    if (name == "main1.png")
      size = Size{40, 30};
    else if (name == "1_n.png" || name == "1_d.png")
      size = Size{4, 3};
    else
      return false;
    return true;
  };
  const std::vector<LoginControlPlace> places = LoginControlPlaces(ComputeLoginScene(config, sizes));
  // link3's picture is missing, so neither it nor link4 is built.
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].link, 1u);
  EXPECT_EQ(places[0].type, 1);
  EXPECT_EQ(DescribeRect(places[0].rect), "(8, 9, 4 x 3)");
  EXPECT_EQ(places[1].link, 2u);
  EXPECT_EQ(places[1].type, 4);
  EXPECT_EQ(DescribeRect(places[1].rect), "(23, 5, 10 x 10)");
}

TEST_F(PreviewPictures, NormalWindowDrawsTheEightPiecesAroundTheBrowser) {
  EXPECT_TRUE(PixelIs(m_normal, 1, 1, SheetAt(1, 1)));    // top-left corner
  EXPECT_TRUE(PixelIs(m_normal, 40, 1, SheetAt(2, 1)));   // title band, stretched
  EXPECT_TRUE(PixelIs(m_normal, 59, 2, SheetAt(4, 2)));   // top-right corner
  EXPECT_TRUE(PixelIs(m_normal, 0, 10, SheetAt(0, 3)));   // left edge
  EXPECT_TRUE(PixelIs(m_normal, 59, 10, SheetAt(1, 3)));  // right edge
  EXPECT_TRUE(PixelIs(m_normal, 0, 39, SheetAt(2, 4)));   // bottom-left corner
  EXPECT_TRUE(PixelIs(m_normal, 30, 39, SheetAt(4, 3)));  // bottom edge
  EXPECT_TRUE(PixelIs(m_normal, 59, 39, SheetAt(6, 4)));  // bottom-right corner
  EXPECT_TRUE(PixelIs(m_normal, 5, 10, kBrowserFill));    // inside (1, 3) .. (59, 39)
}

TEST_F(PreviewPictures, MaximizedWindowDrawsOnlyTheTitleBand) {
  EXPECT_TRUE(PixelIs(m_maximized, 1, 1, SheetAt(2, 1)));
  EXPECT_TRUE(PixelIs(m_maximized, 62, 1, SheetAt(2, 1)));
  EXPECT_TRUE(PixelIs(m_maximized, 3, 10, kBrowserFill));
  EXPECT_TRUE(PixelIs(m_maximized, 3, 46, kBrowserFill));
}

TEST_F(PreviewPictures, MaximizeShowsInTheNormalWindowAndRestoreWhenMaximized) {
  // x = -10 from the right edge, and 1 more (the right edge's width) when
  // normal: (49, 0) normal, (54, 0) maximized.
  EXPECT_TRUE(PixelIs(m_normal, 50, 1, SheetAt(11, 1)));     // maximize, picture 9
  EXPECT_TRUE(PixelIs(m_maximized, 55, 1, SheetAt(17, 1)));  // restore, picture 10
}

TEST_F(PreviewPictures, LogoIsCopiedAndTitleDrawnInItsColour) {
  EXPECT_TRUE(PixelIs(m_normal, 30, 0, Rgba{1, 2, 3, 255}));
  EXPECT_TRUE(PixelIs(m_normal, 31, 1, Rgba{1, 2, 3, 255}));
  // "A" at (20, -3): its top stroke is row 0 of the built-in glyph, three
  // pixels down, in titleColor 255 (red in 0x00BBGGRR), on the 3-pixel
  // title band. Its lower rows are under the browser, a child window
  // painted over the title.
  EXPECT_TRUE(PixelIs(m_normal, 21, 0, Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(m_normal, 20, 3, kBrowserFill));
}

// ---- the warnings of check

struct LayoutCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lineEdits;  // 1-based line -> new text
  std::vector<std::string> extraLines;                 // appended after the last line
  std::vector<std::string> expected;
  std::vector<std::string> absent;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The good skin: main1.png 160 x 120; [link1] a 5 x 3 button at (10, 110);
// [link2] a 100 x 100 page area at (0, 0); frame pieces 4 x 4; [gamebutton1]
// picture 2 (4 x 4) at x = -8, type 3; minGameWidth x minGameHeight 800 x 600.
const LayoutCase kLayoutCases[] = {
    // The controls layer is the picture less 3 pixels on each side: 154 x
    // 114 for x and y.
    {"LoginButtonPartlyOutside",
     {{23, "x=152"}},
     {},
     {"cg.txt:23: warning: [link1] button (152, 110, 5 x 3) reaches outside the login window's "
      "control area (154 x 114, 3 pixels inside main1.png's 160 x 120): the part outside is cut "
      "off\n"},
     {}},
    {"LoginButtonInsidePictureButPastControlArea",
     {{23, "x=154"}},
     {},
     {"cg.txt:23: warning: [link1] button (154, 110, 5 x 3) lies entirely outside the login "
      "window's control area (154 x 114, 3 pixels inside main1.png's 160 x 120): it can be "
      "neither seen nor clicked\n"},
     {}},
    {"LoginButtonAtTheControlAreasEdge", {{23, "x=149"}, {24, "y=111"}}, {}, {}, {"control area"}},
    {"LoginButtonFarOutside",
     {{24, "y=500"}},
     {},
     {"cg.txt:23: warning: [link1] button (10, 500, 5 x 3) lies entirely outside the login window",
      "it can be neither seen nor clicked"},
     {}},
    {"PageAreaOutside",
     {{28, "width=200"}},
     {},
     {"cg.txt:25: warning: [link2] page area (0, 0, 200 x 100) reaches outside the login window's "
      "control area (154 x 114, 3 pixels inside main1.png's 160 x 120)"},
     {}},
    {"ButtonOverPageArea",
     {{24, "y=50"}},
     {},
     {"warning: [link1] button and [link2] page area overlap by 5 x 3 pixels at (10, 50, 5 x 3)"},
     {}},
    {"NoLoginWindowNoLoginLayout",
     {{18, "firstUrl=http://example.com/game"}, {24, "y=500"}},
     {},
     {},
     {"login window's control area ("}},
    {"GameButtonJustPastTheRightEdge",
     {{44, "x=0"}},
     {},
     {"cg.txt:44: warning: [gamebutton1] lies entirely outside the maximized game window of 800 x "
      "600 (minGameWidth x minGameHeight): it can be neither seen nor clicked; x counts from the "
      "window's right edge, and this 4-pixel-wide button needs x <= -4"},
     {"normal and"}},
    {"GameButtonPartlyPastTheRightEdge",
     {{44, "x=-2"}},
     {},
     {"[gamebutton1] reaches outside the maximized game window"},
     {"normal"}},
    {"GameButtonLeftOfTheWindow",
     {{44, "x=-900"}},
     {},
     {"[gamebutton1] lies entirely outside the normal and the maximized game window"},
     {"needs x"}},
    {"OverlappingGameButtons",
     {{6, "gameButtonCount=2"}},
     {"[gamebutton2]", "image=2", "type=7", "x=-10"},
     {"cg.txt:48: warning: [gamebutton1] and [gamebutton2] overlap by 2 x 4 pixels in the normal "
      "and the maximized game window"},
     {}},
    {"MaximizeAndRestoreShareTheirPlace",
     {{6, "gameButtonCount=2"}, {42, "type=6"}},
     {"[gamebutton2]", "image=2", "type=10", "x=-8"},
     {},
     {"overlap"}},
    // Only the first maximize button is hidden when maximized.
    {"SecondMaximizeButtonIsAlwaysShown",
     {{6, "gameButtonCount=3"}, {42, "type=6"}},
     {"[gamebutton2]", "image=2", "type=6", "x=-8", "[gamebutton3]", "image=2", "type=10", "x=-8"},
     {"[gamebutton1] and [gamebutton2] overlap by 4 x 4 pixels in the normal game window",
      "[gamebutton2] and [gamebutton3] overlap by 4 x 4 pixels in the maximized game window"},
     {}},
    // "Test Game": 9 characters of about 7 pixels, 740 .. 803; the button
    // lies at 788 (normal) and 792 (maximized).
    {"TitleRunsIntoButton",
     {{7, "titlex=740"}},
     {},
     {"cg.txt:7: warning: the title (about 63 pixels wide from titlex 740) runs into [gamebutton1] "
      "in the normal and the maximized game window"},
     {}},
    {"TitleClearOfButton", {{7, "titlex=725"}}, {}, {}, {"runs into"}},
    // Four double-byte characters, about 13 pixels each: 740 .. 792.
    {"WideTitleTouchesOnlyTheNormalButton",
     {{2, "title=\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7"}, {7, "titlex=740"}},
     {},
     {"about 52 pixels wide from titlex 740) runs into [gamebutton1] in the normal game window"},
     {"maximized"}},
};

class LayoutCheck : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCheck, WarnsAboutWhatThePreviewShows) {
  const LayoutCase& c = GetParam();
  ScratchDir dir;
  WriteGoodSkin(dir.Path());
  std::vector<std::string> lines = GoodConfigLines();
  for (const auto& edit : c.lineEdits) lines.at(static_cast<size_t>(edit.first - 1)) = edit.second;
  lines.insert(lines.end(), c.extraLines.begin(), c.extraLines.end());
  WriteText(dir / "cg.txt", JoinLines(lines));

  CommandOutput output;
  EXPECT_EQ(RunCheckCommand(dir.Path(), output), kExitOk) << output.out;  // warnings only
  for (const std::string& s : c.expected)
    EXPECT_NE(output.out.find(s), std::string::npos) << s << "\n---\n" << output.out;
  for (const std::string& s : c.absent)
    EXPECT_EQ(output.out.find(s), std::string::npos) << s << "\n---\n" << output.out;
  if (c.expected.empty()) {
    EXPECT_NE(output.out.find("0 warnings"), std::string::npos) << output.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, LayoutCheck, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// ---- the command line

struct PreviewCliCase {
  const char* name;
  std::vector<std::string> args;  // after "preview"; {dir} is the scratch folder
  int exitCode;
  const char* errHas;
};

void PrintTo(const PreviewCliCase& c, std::ostream* os) { *os << c.name; }

const PreviewCliCase kCliCases[] = {
    {"NoOutput", {"{dir}/skin"}, kExitCannotRun, "needs a skin folder and -o"},
    {"NoFolder", {"-o", "{dir}/out"}, kExitCannotRun, "needs a skin folder and -o"},
    {"MissingFolder", {"{dir}/nope", "-o", "{dir}/out"}, kExitCannotRun, "no such folder"},
    {"SizeWithoutHeight",
     {"{dir}/skin", "-o", "{dir}/out", "--size", "800"},
     kExitCannotRun,
     "--size takes WIDTHxHEIGHT"},
    {"SizeZero", {"{dir}/skin", "-o", "{dir}/out", "--size=0x600"}, kExitCannotRun, "--size takes"},
    {"SizeTooLarge", {"{dir}/skin", "-o", "{dir}/out", "--size", "9000x600"}, kExitCannotRun, "--size takes"},
    {"SecondFolder", {"{dir}/skin", "{dir}/skin", "-o", "{dir}/out"}, kExitCannotRun, "unexpected argument"},
    {"UnusableConfig",
     {"{dir}/broken", "-o", "{dir}/out"},
     kExitProblems,
     "the launcher would not start with it"},
    {"Good", {"{dir}/skin", "--output={dir}/out", "--size", "1024x600"}, kExitOk, ""},
};

class PreviewCli : public ::testing::TestWithParam<PreviewCliCase> {};

TEST_P(PreviewCli, ExitCodeAndMessage) {
  const PreviewCliCase& c = GetParam();
  ScratchDir dir;
  WriteGoodSkin(dir / "skin");
  WriteText(dir / "broken/cg.txt", "[global]\r\nlinkCount=0\r\n");
  std::vector<std::string> args = {"preview"};
  for (std::string a : c.args) {
    if (a.find("{dir}") != std::string::npos) a.replace(a.find("{dir}"), 5, dir.Path());
    args.push_back(a);
  }
  CommandOutput output;
  EXPECT_EQ(RunCli(args, output), c.exitCode) << output.out << output.err;
  EXPECT_NE(output.err.find(c.errHas), std::string::npos) << output.err;
  const bool wrote = FileExists(dir / "out/login.png") && FileExists(dir / "out/game-normal.png") &&
                     FileExists(dir / "out/game-maximized.png");
  EXPECT_EQ(wrote, c.exitCode == kExitOk);
}

INSTANTIATE_TEST_SUITE_P(Arguments, PreviewCli, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<PreviewCliCase>& info) {
                           return info.param.name;
                         });

// ---- drawing primitives at their limits

TEST(PreviewCanvas, ClipsRectanglesFromAnywhereInTheIntRange) {
  Canvas canvas(8, 8, Rgba{0, 0, 0, 255});
  const Rect everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  canvas.Outline(everything, 2, Rgba{9, 9, 9, 255}, true);  // entirely off the picture
  EXPECT_TRUE(PixelIs(canvas, 0, 0, Rgba{0, 0, 0, 255}));
  canvas.Blend(everything, Rgba{255, 255, 255, 255});
  EXPECT_TRUE(PixelIs(canvas, 7, 7, Rgba{255, 255, 255, 255}));
  // A source rectangle beyond the source reads black, as a cut from outside
  // a bitmap does.
  const Canvas source(2, 2, Rgba{50, 60, 70, 255});
  canvas.Stretch(source, Rect{0, 0, 4, 2}, Rect{0, 0, 4, 1});
  EXPECT_TRUE(PixelIs(canvas, 1, 0, Rgba{50, 60, 70, 255}));
  EXPECT_TRUE(PixelIs(canvas, 2, 0, Rgba{0, 0, 0, 255}));
}

// An empty IDAT chunk before the image data is legal PNG (the decoder once
// copied it to a null pointer: undefined behaviour, caught by the
// sanitizers); it changes nothing in the picture.
TEST(PngDecoding, EmptyImageDataChunkFirstChangesNothing) {
  const std::vector<uint8_t> png = MakePng(3, 2);
  std::vector<uint8_t> withEmpty = png;
  const uint8_t emptyIdat[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  withEmpty.insert(withEmpty.begin() + 8 + 25, emptyIdat, emptyIdat + 12);  // after IHDR
  Canvas plain, decoded;
  std::string why;
  ASSERT_TRUE(DecodePng(png, plain, why)) << why;
  ASSERT_TRUE(DecodePng(withEmpty, decoded, why)) << why;
  EXPECT_EQ(decoded.Width(), 3);
  EXPECT_EQ(decoded.Bytes(), plain.Bytes());
}

// Chunks that do not lie whole inside the file up to IEND are refused before
// the decoder reads them, and so is a header over the launcher's size
// limit: the decoder would allocate for the size it claims. The first case
// is a fuzzer's finding (an empty IDAT chunk cut short, which the decoder
// copied to a null pointer).
TEST(PngDecoding, RefusedBeforeDecoding) {
  const std::vector<uint8_t> good = MakePng(3, 2);
  const auto cut = [&good](size_t drop) { return std::vector<uint8_t>(good.begin(), good.end() - drop); };
  std::vector<uint8_t> huge = good;
  for (size_t at : {16u, 20u}) huge[at] = huge[at + 1] = huge[at + 2] = huge[at + 3] = 0x7F;
  const std::vector<uint8_t> finding = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,
                                        0x0D, 'I',  'H', 'D', 'R',  0,    0,    0,    0x20, 0,    0,
                                        0,    0x1C, 8,   6,   0,    0,    0,    0,    0,    0,    0,
                                        0,    0,    0,   0,   'I',  'D',  'A',  'T',  'x',  0x60, 0x82};
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty IDAT cut short", finding, "cut short inside a chunk"},
      {"no IEND", cut(12), "no IEND chunk"},
      {"IEND's CRC cut", cut(2), "cut short inside a chunk"},
      {"header over the limit", huge, "2139062143 x 2139062143 pixels, over the limit of 16384 pixels"},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    std::string why;
    EXPECT_FALSE(DecodePng(c.bytes, canvas, why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  // Bytes after IEND are not the picture's and change nothing.
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3});
  Canvas plain, decoded;
  std::string why;
  ASSERT_TRUE(DecodePng(good, plain, why)) << why;
  ASSERT_TRUE(DecodePng(trailing, decoded, why)) << why;
  EXPECT_EQ(decoded.Bytes(), plain.Bytes());
}

}  // namespace
