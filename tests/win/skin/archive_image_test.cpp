// Archive images decoded with Wine's GDI+: the pixel formats a picture
// becomes, straight alpha, what a bad or missing entry gives, and CutBitmap.
#include <gtest/gtest.h>

#include <memory>

#include "config/archive_image_win.h"
#include "png_for_tests.h"
#include "skin_test_support.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 16;  // the pattern's alpha runs through 0 .. 255

// Packs as 0xAARRGGBB to match DibPixel: {255, 0, 0, 255} gives 0xFFFF0000. Each channel is
// widened before its shift, so an alpha of 128 or more does not land in the sign bit of an int.
uint32_t Argb(const Rgba& p) {
  return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

// The front half still begins with the PNG signature but stops before the end chunk, so the data
// looks like a PNG until it is decoded.
std::string Truncated(const std::string& png) { return png.substr(0, png.size() / 2); }

// GoogleTest builds a new fixture for each test, so reports() starts afresh and the exact counts
// checked below do not depend on test order.
class ArchiveImageTest : public ::testing::Test {
 protected:
  // Both good entries hold the same pattern, so PatternPixel(x, y) gives the expected colour for
  // either. ASSERT macros cannot be used in a constructor, so tests check m_archive.ok()
  // themselves before loading.
  ArchiveImageTest()
      : m_archive(
            {{"config/alpha.png", EncodeRgbaPng(kWidth, kHeight, PatternPixels(kWidth, kHeight))},
             {"config/rgb.png", EncodeRgbPng(kWidth, kHeight, PatternPixels(kWidth, kHeight))},
             {"config/broken.png", Truncated(EncodeRgbaPng(kWidth, kHeight, PatternPixels(kWidth, kHeight)))},
             {"config/text.png", "not a picture"}}) {}

  const LauncherConfig& config() { return m_archive.config(); }
  const std::vector<std::string>& reports() const { return m_archive.reports(); }

  ArchiveConfig m_archive;
};

TEST_F(ArchiveImageTest, PictureWithAlphaBecomes32BitsWithStraightAlpha) {
  ASSERT_TRUE(m_archive.ok());
  DibImage image;
  ASSERT_TRUE(LoadArchiveImage(config(), "config/alpha.png", image));
  EXPECT_EQ(image.GetBPP(), 32);
  EXPECT_TRUE(image.HasAlpha());
  ASSERT_EQ(image.GetWidth(), kWidth);
  ASSERT_EQ(image.GetHeight(), kHeight);
  // Colour bytes as decoded, also where alpha is below 255 (and 0).
  int partial = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgba want = PatternPixel(x, y);
      if (want.a != 255) ++partial;
      // Premultiplied colours would fail here: a red of 200 at alpha 128 would read back as about
      // 100.
      EXPECT_EQ(DibPixel(image.GetBitmap(), x, y), Argb(want)) << "pixel " << x << "," << y;
    }
  }
  // More than 64 of the 128 pixels must be non-opaque, or the comparison above would say little
  // about straight alpha.
  EXPECT_GT(partial, kWidth * kHeight / 2);
  EXPECT_TRUE(reports().empty());
}

TEST_F(ArchiveImageTest, PictureWithoutAlphaKeeps24Bits) {
  ASSERT_TRUE(m_archive.ok());
  DibImage image;
  ASSERT_TRUE(LoadArchiveImage(config(), "config/rgb.png", image));
  EXPECT_EQ(image.GetBPP(), 24);
  EXPECT_FALSE(image.HasAlpha());
  EXPECT_EQ(BitmapBpp(image.GetBitmap()), 24);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgba p = PatternPixel(x, y);
      // The pattern's own alpha is replaced by 255, as an RGB picture stores none and DibPixel is
      // expected to report such pixels as opaque.
      EXPECT_EQ(DibPixel(image.GetBitmap(), x, y), Argb(Rgba{p.r, p.g, p.b, 255}))
          << "pixel " << x << "," << y;
    }
  }
}

TEST_F(ArchiveImageTest, PalettePictureKeepsItsPalette) {
  const std::vector<Rgba> palette = {{255, 0, 0, 255}, {0, 128, 0, 255}, {10, 20, 30, 255}};
  // Row by row for a 4 by 2 picture: i = 5 is x 1, y 1, index 0, so red.
  const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0, 2, 2};
  DibImage image;
  const std::string png = EncodePalettePng(4, 2, palette, indices);
  ASSERT_TRUE(LoadImageFromMemory(image, png.data(), png.size()));
  EXPECT_EQ(image.GetBPP(), 8);
  EXPECT_FALSE(image.HasAlpha());
  HDC dc = CreateCompatibleDC(nullptr);
  // GetDIBColorTable and GetPixel read the bitmap through the DC. It has to be selected out again
  // before image frees it, since GDI does not delete a bitmap that is still selected.
  HGDIOBJ old = SelectObject(dc, image.GetBitmap());
  RGBQUAD table[256];
  const UINT colors = GetDIBColorTable(dc, 0, 256, table);
  for (int i = 0; i < 8; ++i) {
    const Rgba want = palette[indices[i]];
    EXPECT_EQ(GetPixel(dc, i % 4, i / 4), RGB(want.r, want.g, want.b)) << "pixel " << i;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  // Checked only after the clean-up, because a failing ASSERT returns at once and would leave the
  // DC behind.
  ASSERT_GE(colors, 3u);
  EXPECT_EQ(image.GetRow(0)[1], 1);  // indices, not colours
}

// Bytes that are not a picture: LoadArchiveImage fails quietly, while the
// GDI+ loader hands back an image in an error state.
TEST_F(ArchiveImageTest, UndecodableEntries) {
  ASSERT_TRUE(m_archive.ok());
  for (const char* name : {"config/broken.png", "config/text.png"}) {
    SCOPED_TRACE(name);
    DibImage image;
    EXPECT_FALSE(LoadArchiveImage(config(), name, image));
    EXPECT_TRUE(image.IsNull());

    Gdiplus::Image* gdiImage = nullptr;
    // True means only that the entry was found; whether it decoded shows in GetLastStatus. The
    // caller owns the image even in its error state, hence the delete.
    ASSERT_TRUE(LoadArchiveGdiImage(config(), name, &gdiImage));
    ASSERT_NE(gdiImage, nullptr);
    EXPECT_NE(gdiImage->GetLastStatus(), Gdiplus::Ok);
    delete gdiImage;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(ArchiveImageTest, MissingEntryIsReportedByBothLoaders) {
  ASSERT_TRUE(m_archive.ok());
  DibImage image;
  EXPECT_FALSE(LoadArchiveImage(config(), "config/none.png", image));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], u8"读取图片失败");

  // A marker that is never dereferenced. Starting from null could not tell an untouched slot from
  // one set to null.
  Gdiplus::Image* slot = reinterpret_cast<Gdiplus::Image*>(0x1234);
  EXPECT_FALSE(LoadArchiveGdiImage(config(), "config/None.png", &slot));  // names are exact
  EXPECT_EQ(slot, reinterpret_cast<Gdiplus::Image*>(0x1234));
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[1], u8"读取图片失败");
}

TEST_F(ArchiveImageTest, GdiImageOfAGoodEntryHasItsSize) {
  ASSERT_TRUE(m_archive.ok());
  Gdiplus::Image* image = nullptr;
  ASSERT_TRUE(LoadArchiveGdiImage(config(), "config/alpha.png", &image));
  std::unique_ptr<Gdiplus::Image> owned(image);
  EXPECT_EQ(owned->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(owned->GetWidth(), static_cast<UINT>(kWidth));
  EXPECT_EQ(owned->GetHeight(), static_cast<UINT>(kHeight));
}

// A failed decode leaves the caller's picture as it was.
TEST_F(ArchiveImageTest, FailedDecodeKeepsThePreviousPicture) {
  ASSERT_TRUE(m_archive.ok());
  DibImage image;
  ASSERT_TRUE(LoadArchiveImage(config(), "config/rgb.png", image));
  HBITMAP before = image.GetBitmap();
  EXPECT_FALSE(LoadArchiveImage(config(), "config/broken.png", image));
  // The same handle shows that the old bitmap was neither freed and replaced nor cleared.
  EXPECT_EQ(image.GetBitmap(), before);
  EXPECT_EQ(image.GetBPP(), 24);
}

// The rectangle is in source pixels and lies within the 8 by 16 picture.
struct CutCase {
  const char* entry;
  int x, y, width, height;
};

class CutBitmapTest : public ArchiveImageTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutBitmapTest, CopiesTheRectangleInTheSourceFormat) {
  const CutCase& c = GetParam();
  ASSERT_TRUE(m_archive.ok());
  DibImage source;
  ASSERT_TRUE(LoadArchiveImage(config(), c.entry, source));
  // The result is a separate bitmap that the caller must delete.
  HBITMAP cut = CutBitmap(source.GetBitmap(), c.x, c.y, c.width, c.height);
  ASSERT_NE(cut, nullptr);
  BITMAP info{};
  GetObjectW(cut, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, c.width);
  EXPECT_EQ(info.bmHeight, c.height);
  EXPECT_EQ(info.bmBitsPixel, source.GetBPP());
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // Alpha bytes included: a 32-bit source keeps them unchanged.
      EXPECT_EQ(DibPixel(cut, x, y), DibPixel(source.GetBitmap(), c.x + x, c.y + y))
          << "pixel " << x << "," << y;
    }
  }
  DeleteObject(cut);
  // The source stays the caller's and unchanged.
  EXPECT_EQ(DibPixel(source.GetBitmap(), 0, 0),
            Argb(PatternPixel(0, 0)) | (source.HasAlpha() ? 0 : 0xFF000000u));
}

// The smaller cuts leave a margin on every side, so a wrong offset shows. Three 24-bit pixels take
// 9 bytes, not a multiple of four, so row padding counts as well.
INSTANTIATE_TEST_SUITE_P(Rectangles, CutBitmapTest,
                         ::testing::Values(CutCase{"config/alpha.png", 2, 3, 5, 11},
                                           CutCase{"config/alpha.png", 0, 0, kWidth, kHeight},
                                           CutCase{"config/rgb.png", 1, 4, 3, 7}));

}  // namespace
