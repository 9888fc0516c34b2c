#include "config/overlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "pe_image_for_tests.h"

namespace {

TestPeLayout ThreeSections(bool pe32Plus) {
  TestPeLayout layout;
  layout.pe32Plus = pe32Plus;
  layout.sections = {{0x400, 0x200}, {0x600, 0x100}, {0x700, 0x80}};
  return layout;
}

std::vector<uint8_t> WithOverlay(std::vector<uint8_t> image, size_t extra) {
  image.resize(image.size() + extra, 0x5A);
  return image;
}

TEST(FindOverlayStart, EndOfLastSectionForPe32AndPe32Plus) {
  for (bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const std::vector<uint8_t> image = WithOverlay(BuildTestPeImage(ThreeSections(pe32Plus)), 100);
    EXPECT_EQ(FindOverlayStart(image.data(), image.size()), 0x780u);
  }
}

// The table's last entry decides, even when an earlier section ends further
// into the file.
TEST(FindOverlayStart, UsesLastTableEntryNotFurthestSection) {
  TestPeLayout layout;
  layout.sections = {{0x400, 0x100}, {0x800, 0x400}, {0x500, 0x100}};
  const std::vector<uint8_t> image = WithOverlay(BuildTestPeImage(layout), 16);
  EXPECT_EQ(FindOverlayStart(image.data(), image.size()), 0x600u);
}

// Every prefix of an image with an overlay: before the last section's data is
// complete nothing counts as appended; after it, the overlay starts there.
TEST(FindOverlayStart, EveryTruncationIsSafe) {
  for (bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const std::vector<uint8_t> full = WithOverlay(BuildTestPeImage(ThreeSections(pe32Plus)), 64);
    for (size_t length = 0; length <= full.size(); ++length) {
      // A copy of exactly `length` bytes, so that a read past the end is
      // caught by the sanitizer build.
      const std::vector<uint8_t> prefix(full.begin(), full.begin() + length);
      const uint64_t expected = length > 0x780 ? 0x780 : length;
      ASSERT_EQ(FindOverlayStart(prefix.data(), prefix.size()), expected) << "length " << length;
    }
  }
}

struct DamageCase {
  const char* name;
  std::function<void(const TestPeLayout&, std::vector<uint8_t>&)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class FindOverlayStartDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(FindOverlayStartDamaged, ReportsNothingAppended) {
  for (bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const TestPeLayout layout = ThreeSections(pe32Plus);
    std::vector<uint8_t> image = WithOverlay(BuildTestPeImage(layout), 0x400);
    GetParam().damage(layout, image);
    EXPECT_EQ(FindOverlayStart(image.data(), image.size()), image.size());
  }
}

const DamageCase kDamageCases[] = {
    {"NoMzSignature", [](const TestPeLayout&, std::vector<uint8_t>& im) { im[0] = 'X'; }},
    {"NoPeSignature",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) { im[l.lfanew + 1] = 'X'; }},
    {"LfanewPastEnd",
     [](const TestPeLayout&, std::vector<uint8_t>& im) {
       Put32(im, 0x3C, static_cast<uint32_t>(im.size()) - 10);
     }},
    {"LfanewHuge", [](const TestPeLayout&, std::vector<uint8_t>& im) { Put32(im, 0x3C, 0xFFFFFFF0); }},
    {"ZeroSections",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) { Put16(im, FileHeaderOffset(l) + 2, 0); }},
    {"HugeSectionCount",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) {
       Put16(im, FileHeaderOffset(l) + 2, 0xFFFF);
     }},
    {"HugeOptionalHeaderSize",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) {
       Put16(im, FileHeaderOffset(l) + 16, 0xFFFF);
     }},
    {"LastSectionDataPastEnd",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) {
       Put32(im, SectionHeaderOffset(l, 2) + 16, static_cast<uint32_t>(im.size()));
     }},
    {"LastSectionEndsExactlyAtEnd",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) {
       Put32(im, SectionHeaderOffset(l, 2) + 16, static_cast<uint32_t>(im.size()) - 0x700);
     }},
    // 0xFFFFFF00 + 0x180 wraps to 0x80 in 32 bits, which would look like a
    // plausible overlay start.
    {"PointerPlusSizeWraps32Bits",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) {
       Put32(im, SectionHeaderOffset(l, 2) + 20, 0xFFFFFF00);
       Put32(im, SectionHeaderOffset(l, 2) + 16, 0x180);
     }},
};

INSTANTIATE_TEST_SUITE_P(Headers, FindOverlayStartDamaged, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FindOverlayStart, NullOrEmptyInput) {
  EXPECT_EQ(FindOverlayStart(nullptr, 0), 0u);
  const uint8_t one = 'M';
  EXPECT_EQ(FindOverlayStart(&one, 1), 1u);
}

}  // namespace
