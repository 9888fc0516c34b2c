#include "skin/skin_rules.h"

#include <gtest/gtest.h>

#include <vector>

// In SkinRun's namespace, where the comparisons of GoogleTest look.
bool operator==(const SkinRun& a, const SkinRun& b) { return a.y == b.y && a.x == b.x && a.width == b.width; }
void PrintTo(const SkinRun& r, std::ostream* os) {
  *os << "{y " << r.y << ", x " << r.x << ", w " << r.width << "}";
}

namespace {

// A picture from rows of alpha values; colours are noise, rows padded.
std::vector<uint8_t> Picture(const std::vector<std::vector<uint8_t>>& alpha, int stride) {
  std::vector<uint8_t> rgba(alpha.size() * stride, 0xEE);
  for (size_t y = 0; y < alpha.size(); ++y)
    for (size_t x = 0; x < alpha[y].size(); ++x) rgba[y * stride + x * 4 + 3] = alpha[y][x];
  return rgba;
}

}  // namespace

TEST(AlphaRuns, RowRunsAtOrAboveTheThreshold) {
  const std::vector<std::vector<uint8_t>> alpha = {
      {0, 255, 255, 0, 128},    // two runs, the second at the right edge
      {0, 0, 0, 0, 0},          // none
      {127, 128, 1, 200, 255},  // the threshold decides
  };
  const std::vector<uint8_t> rgba = Picture(alpha, 5 * 4 + 8);  // padded rows
  EXPECT_EQ(AlphaRuns(rgba.data(), 5, 3, 28, 128),
            (std::vector<SkinRun>{{0, 1, 2}, {0, 4, 1}, {2, 1, 1}, {2, 3, 2}}));
  // Alpha above 0: every pixel that takes the pointer.
  EXPECT_EQ(AlphaRuns(rgba.data(), 5, 3, 28, 1), (std::vector<SkinRun>{{0, 1, 2}, {0, 4, 1}, {2, 0, 5}}));
}

TEST(AlphaRuns, NothingForNoPictureOrAShortStride) {
  const std::vector<uint8_t> rgba = Picture({{255, 255}}, 8);
  EXPECT_TRUE(AlphaRuns(nullptr, 2, 1, 8, 1).empty());
  EXPECT_TRUE(AlphaRuns(rgba.data(), 2, 1, 7, 1).empty());
  EXPECT_TRUE(AlphaRuns(rgba.data(), 0, 1, 8, 1).empty());
  EXPECT_EQ(AlphaRuns(rgba.data(), 2, 1, 8, 1), (std::vector<SkinRun>{{0, 0, 2}}));
}
