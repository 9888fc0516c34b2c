// The skin's texts in the preview: Chinese characters drawn as their own
// shapes by the system's font, in the cells the launcher's font gives them,
// and the built-in stand-ins (boxes) when no font is found.
//
// Shapes are told apart by their ink: "一" is one flat horizontal stroke,
// while a stand-in box is as high as the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "console_text.h"
#include "pack_test_support.h"
#include "preview_command.h"
#include "preview_render.h"
#include "preview_scene.h"
#include "preview_text.h"

namespace {

const std::string kOne = "\xD2\xBB";                             // 一
const std::string kLegend = "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5";  // 星辰传说

const Rgba kWhite{255, 255, 255, 255};
const Rgba kInk{0, 0, 0, 255};

// Bounding box of the pixels where `a` and `b` differ; empty when none do.
Rect DifferenceBox(const Canvas& a, const Canvas& b) {
  Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const Rgba p = a.At(x, y), q = b.At(x, y);
      if (p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a) continue;
      box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                 std::max(box.bottom, y + 1)};
    }
  return box.left == INT32_MAX ? Rect{} : box;
}

Rect InkBox(const std::string& text, bool bold, const TextFace* face, int x = 10, int top = 10,
            Rect clip = Rect{0, 0, 200, 40}) {
  const Canvas blank(200, 40, kWhite);
  Canvas canvas = blank;
  DrawGbkText(canvas, clip, x, top, text, kInk, bold, face);
  return DifferenceBox(canvas, blank);
}

class SystemFont : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string used;
    ASSERT_TRUE(LoadFirstFont(SystemFontFiles(), m_face, used))
        << "no Chinese font on this system: scripts/setup installs fonts-wqy-microhei";
  }
  TextFace m_face;
};

TEST_F(SystemFont, DrawsChineseCharactersAsTheirOwnShapes) {
  for (bool bold : {false, true}) {
    const Rect stroke = InkBox(kOne, bold, &m_face);
    EXPECT_LE(stroke.Height(), 4) << "bold " << bold;  // one flat stroke, not a box
    EXPECT_GE(stroke.Width(), 8) << "bold " << bold;
  }
  const Rect box = InkBox(kOne, true, nullptr);
  EXPECT_GE(box.Height(), 9);
}

TEST_F(SystemFont, TextTakesTheLaunchersCells) {
  // Bold (the title): 13 pixels per double-byte character, the line's top
  // at `top`, the ink inside the 12-pixel line give or take a pixel.
  const Rect ink = InkBox(kLegend, true, &m_face, 20, 5);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 20 + 4 * 13);
  EXPECT_GE(ink.top, 4);
  EXPECT_LE(ink.bottom, 5 + 13);
  EXPECT_GT(ink.Width(), 3 * 13);
  // Every character inks its own cell.
  for (int i = 0; i < 4; ++i) {
    const Rect cell = InkBox(kLegend.substr(2 * i, 2), true, &m_face, 20 + 13 * i, 5);
    EXPECT_GE(cell.left, 20 + 13 * i) << i;
    EXPECT_LE(cell.right, 20 + 13 * (i + 1)) << i;
  }
  // ASCII: 6 pixels a character when regular, narrowed where the font's
  // own glyph is wider ("W", "m").
  const Rect ascii = InkBox("WmW", false, &m_face, 30, 5);
  EXPECT_GE(ascii.left, 30);
  EXPECT_LE(ascii.right, 30 + 3 * 6);
}

TEST_F(SystemFont, InksOnlyInsideTheClip) {
  const Rect ink = InkBox(kLegend, false, &m_face, 10, 10, Rect{14, 0, 30, 40});
  EXPECT_GE(ink.left, 14);
  EXPECT_LE(ink.right, 30);
}

TEST(GbkCharacterCodePoint, ConvertsOneCharacter) {
  EXPECT_EQ(GbkCharacterCodePoint("A"), 0x41u);
  EXPECT_EQ(GbkCharacterCodePoint(kOne), 0x4E00u);
  EXPECT_EQ(GbkCharacterCodePoint("\x95\x5C"), 0x661Eu);  // second byte is '\\'
  EXPECT_EQ(GbkCharacterCodePoint("\x81"), 0xFFFDu);      // a lead byte alone
  EXPECT_EQ(GbkCharacterCodePoint("\xFF\xFF"), 0xFFFDu);
}

// ---- through `preview`

// A game window whose frame is one tall uniform piece, so that the title at
// (40, 8) lies on the title band, clear of the browser and the logo.
const char kTitleConfig[] =
    "[global]\r\ntitlex=40\r\ntitley=8\r\ntitleColor=0\r\nlinkCount=1\r\nminGameWidth=200\r\n"
    "minGameHeight=100\r\npicCount=1\r\ngameButtonCount=0\r\n"
    "edgeImage1=1\r\nedgeImage2=1\r\nedgeImage3=1\r\nedgeImage4=1\r\n"
    "edgeImage5=1\r\nedgeImage6=1\r\nedgeImage7=1\r\nedgeImage8=1\r\n"
    "[link1]\r\ntype=4\r\n[gamePic1]\r\nwidth=30\r\nheight=30\r\n";

class PreviewTitle : public ::testing::Test {
 protected:
  // Where the title inked the normal game window: the difference from the
  // same window without a title.
  Rect TitleInk(const std::string& title, const std::vector<std::string>& fontFiles,
                std::string* out = nullptr) {
    const std::string skin = m_dir / "skin";
    std::vector<uint8_t> png;
    EXPECT_TRUE(EncodePng(Canvas(30, 30, Rgba{200, 220, 240, 255}), png));
    WriteBytes(skin + "/style.png", png);
    WriteBytes(skin + "/logo.png", MakePng(1, 1));
    Canvas pictures[2];
    for (int i = 0; i < 2; ++i) {
      WriteText(skin + "/cg.txt",
                std::string(kTitleConfig) + "[global]\r\ntitle=" + (i == 0 ? title : "") + "\r\n");
      CommandOutput output;
      EXPECT_EQ(RunPreviewCommand(PreviewOptions{skin, m_dir / "out", Size{64, 48}, fontFiles}, output),
                kExitOk)
          << output.err;
      if (out && i == 0) *out = output.out;
      std::vector<uint8_t> bytes = ReadBytes(m_dir / "out/game-normal.png");
      std::string why;
      EXPECT_TRUE(DecodePng(bytes, pictures[i], why)) << why;
    }
    return DifferenceBox(pictures[0], pictures[1]);
  }
  ScratchDir m_dir;
};

TEST_F(PreviewTitle, ChineseTitleIsDrawnWithTheSystemFont) {
  std::string out;
  const Rect ink = TitleInk(kOne + kOne, SystemFontFiles(), &out);
  EXPECT_GE(ink.left, 40);
  EXPECT_LE(ink.right, 40 + 2 * 13);
  EXPECT_LE(ink.Height(), 4);  // two flat strokes side by side
  EXPECT_GE(ink.top, 8);
  EXPECT_LE(ink.bottom, 8 + 12);
  EXPECT_EQ(out.find("no Chinese font"), std::string::npos) << out;
}

TEST_F(PreviewTitle, WithoutAFontTheTitleIsBoxesAndPreviewSaysSo) {
  std::string out;
  const Rect ink = TitleInk(kOne + kOne, {"/nowhere/font.ttc"}, &out);
  EXPECT_GE(ink.left, 40);
  EXPECT_LE(ink.right, 40 + 2 * 13);
  EXPECT_GE(ink.Height(), 9);
  EXPECT_NE(
      out.find("note: no Chinese font found (tried /nowhere/font.ttc): the title and button captions are "
               "drawn in the built-in font, Chinese characters as boxes"),
      std::string::npos)
      << out;
}

}  // namespace
