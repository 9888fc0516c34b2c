#include "config/overlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "elf_image_for_tests.h"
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
    {"NoPeSignature", [](const TestPeLayout& l, std::vector<uint8_t>& im) { im[l.lfanew + 1] = 'X'; }},
    {"LfanewPastEnd",
     [](const TestPeLayout&, std::vector<uint8_t>& im) {
       Put32(im, 0x3C, static_cast<uint32_t>(im.size()) - 10);
     }},
    {"LfanewHuge", [](const TestPeLayout&, std::vector<uint8_t>& im) { Put32(im, 0x3C, 0xFFFFFFF0); }},
    {"ZeroSections",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) { Put16(im, FileHeaderOffset(l) + 2, 0); }},
    {"HugeSectionCount",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) { Put16(im, FileHeaderOffset(l) + 2, 0xFFFF); }},
    {"HugeOptionalHeaderSize",
     [](const TestPeLayout& l, std::vector<uint8_t>& im) { Put16(im, FileHeaderOffset(l) + 16, 0xFFFF); }},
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

// --- ELF images: the Linux launcher -------------------------------------

TestElfLayout LinuxLike(bool wide) {
  // Header, program headers, two loaded segments, a .bss that takes no file
  // space, and the section header table at the end, as linkers lay it out.
  TestElfLayout l;
  l.wide = wide;
  l.phoff = 64;
  l.segments = {{0, 0x800}, {0x800, 0x400}};
  l.shoff = 0xD00;
  l.sections = {{0, 0, 0}, {0x100, 0x700}, {0x800, 0x400}, {0xC00, 0x10000, 8}, {0xC00, 0xF0}};
  return l;
}

const char* ClassName(bool wide) { return wide ? "ELF64" : "ELF32"; }

TEST(FindElfOverlayStart, EndOfTheFurthestPartFor32And64Bit) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(ClassName(wide));
    const TestElfLayout layout = LinuxLike(wide);
    const uint64_t tableEnd = layout.shoff + (wide ? 64 : 40) * layout.sections.size();
    const std::vector<uint8_t> image = WithOverlay(BuildTestElfImage(layout), 100);
    EXPECT_EQ(FindOverlayStart(image.data(), image.size()), tableEnd);

    // A section lying after the table moves the end with it; a NOBITS one
    // does not, whatever it claims.
    TestElfLayout later = layout;
    later.sections.push_back({tableEnd + 0x200, 0x20});
    later.sections.push_back({tableEnd + 0x1000, 0x1000, 8});
    const std::vector<uint8_t> withLater = WithOverlay(BuildTestElfImage(later), 100);
    EXPECT_EQ(FindOverlayStart(withLater.data(), withLater.size()), tableEnd + 0x220);

    // No sections at all (a stripped-to-the-bone image): the segments decide.
    TestElfLayout bare = layout;
    bare.sections.clear();
    const std::vector<uint8_t> segmentsOnly = WithOverlay(BuildTestElfImage(bare), 100);
    EXPECT_EQ(FindOverlayStart(segmentsOnly.data(), segmentsOnly.size()), 0xC00u);
  }
}

TEST(FindElfOverlayStart, EveryTruncationIsSafe) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(ClassName(wide));
    const std::vector<uint8_t> image = BuildTestElfImage(LinuxLike(wide));
    const std::vector<uint8_t> full = WithOverlay(image, 64);
    for (size_t length = 0; length <= full.size(); ++length) {
      const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
      const uint64_t start = FindOverlayStart(cut.data(), cut.size());
      ASSERT_EQ(start, length < image.size() ? length : image.size()) << "length " << length;
    }
  }
}

#ifdef __linux__
// A real executable made by this machine's linker: this test program.
TEST(FindElfOverlayStart, ARealExecutableEndsWhereItsLinkerEndedIt) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 1000u);
  EXPECT_EQ(FindOverlayStart(image.data(), image.size()), image.size());
  const size_t own = image.size();
  image.insert(image.end(), {'P', 'K', 5, 6});
  EXPECT_EQ(FindOverlayStart(image.data(), image.size()), own);
}
#endif

struct ElfDamage {
  const char* name;
  std::function<void(bool wide, std::vector<uint8_t>&)> damage;
};

void PutLe(std::vector<uint8_t>& image, uint64_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class FindElfOverlayStartDamaged : public ::testing::TestWithParam<ElfDamage> {};

// Each damage makes the image unreadable as ELF: nothing counts as appended.
TEST_P(FindElfOverlayStartDamaged, ReadsAsNothingAppended) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(ClassName(wide));
    std::vector<uint8_t> image = WithOverlay(BuildTestElfImage(LinuxLike(wide)), 100);
    GetParam().damage(wide, image);
    EXPECT_EQ(FindOverlayStart(image.data(), image.size()), image.size());
  }
}

const ElfDamage kElfDamage[] = {
    {"UnknownClass", [](bool, std::vector<uint8_t>& im) { im[4] = 3; }},
    {"BigEndian", [](bool, std::vector<uint8_t>& im) { im[5] = 2; }},
    {"SectionEntrySizeOdd", [](bool w, std::vector<uint8_t>& im) { PutLe(im, ElfShentsizeField(w), 12, 2); }},
    {"SectionTableBeyondEnd",
     [](bool w, std::vector<uint8_t>& im) { PutLe(im, ElfShoffField(w), im.size() - 8, w ? 8 : 4); }},
    // In 64-bit fields a huge offset must not wrap around to a small end.
    {"SectionTableOffsetWraps",
     [](bool w, std::vector<uint8_t>& im) {
       PutLe(im, ElfShoffField(w), w ? ~0ull - 10 : 0xFFFFFFF0u, w ? 8 : 4);
     }},
    {"SegmentBeyondEnd",
     [](bool w, std::vector<uint8_t>& im) { PutLe(im, 64 + (w ? 32 : 16), im.size(), w ? 8 : 4); }},
    {"SectionBytesBeyondEnd",
     [](bool w, std::vector<uint8_t>& im) {
       PutLe(im, 0xD00 + (w ? 64 : 40) + (w ? 32 : 20), im.size(), w ? 8 : 4);
     }},
};

INSTANTIATE_TEST_SUITE_P(Headers, FindElfOverlayStartDamaged, ::testing::ValuesIn(kElfDamage),
                         [](const ::testing::TestParamInfo<ElfDamage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
