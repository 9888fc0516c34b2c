// The operator's icon in a Windows executable: the pictures made from
// icon.png (sizes, scaling, the DIB form), the resource tree written into
// the image and read back, what else the tree held kept, re-packing, the
// signature dropped, and what `pack` says.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands.h"
#include "config/launcher_icon.h"
#include "file_io.h"
#include "icon_images.h"
#include "pack_test_support.h"
#include "packing.h"
#include "pe_resources.h"
#include "zip_writer.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8);
}

bool SameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A square picture: the left half `left`, the right half `right`.
Canvas Halves(int side, Rgba left, Rgba right) {
  Canvas c(side, side);
  c.Fill(Rect{0, 0, side / 2, side}, left);
  c.Fill(Rect{side / 2, 0, side, side}, right);
  return c;
}

std::vector<uint8_t> Png(const Canvas& c) {
  std::vector<uint8_t> png;
  EXPECT_TRUE(EncodePng(c, png));
  return png;
}

std::vector<IconPicture> Pictures(const Canvas& c) {
  std::vector<IconPicture> pictures;
  std::string why;
  EXPECT_TRUE(MakeIconPictures(Png(c), pictures, why)) << why;
  return pictures;
}

const Rgba kRed{220, 30, 20, 255};
const Rgba kBlue{20, 40, 230, 255};

TEST(IconScaling, AreaAverageKeepsColoursAndIgnoresTransparentOnes) {
  // Uniform colour through a ratio that is no whole number: every weight
  // row sums to one.
  const Canvas uniform = ScaleIcon(Canvas(300, 300, Rgba{10, 20, 30, 255}), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_TRUE(SameColour(uniform.At(x, y), Rgba{10, 20, 30, 255})) << x << "," << y;
  // Halves stay halves at every size.
  const Canvas halves = ScaleIcon(Halves(512, kRed, kBlue), 16);
  EXPECT_TRUE(SameColour(halves.At(7, 3), kRed));
  EXPECT_TRUE(SameColour(halves.At(8, 3), kBlue));
  // Every other column white, between columns of transparent black: half
  // opaque white, not grey.
  Canvas stripes(512, 512, Rgba{0, 0, 0, 0});
  for (int x = 0; x < 512; x += 2) stripes.Fill(Rect{x, 0, x + 1, 512}, Rgba{255, 255, 255, 255});
  const Rgba p = ScaleIcon(stripes, 256).At(100, 100);
  EXPECT_TRUE(SameColour(p, Rgba{255, 255, 255, 128})) << int(p.r) << " " << int(p.a);
}

TEST(IconScaling, DibIsBottomUpWithMaskOfTheTransparentPixels) {
  Canvas c(20, 20, kRed);
  c.Fill(Rect{0, 0, 1, 1}, Rgba{0, 0, 0, 0});  // top-left transparent
  c.Fill(Rect{19, 19, 20, 20}, kBlue);         // bottom-right blue
  const std::vector<uint8_t> dib = IconDib(c);
  const uint32_t stride = 4;  // 20 mask bits padded to 32
  ASSERT_EQ(dib.size(), 40u + 20 * 20 * 4 + 20 * stride);
  EXPECT_EQ(Le32(dib, 0), 40u);
  EXPECT_EQ(Le32(dib, 4), 20u);
  EXPECT_EQ(Le32(dib, 8), 40u);  // colours and mask
  EXPECT_EQ(Le16(dib, 14), 32u);
  // The first stored row is the bottom one: its last pixel is blue, as BGRA.
  EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40 + 19 * 4, dib.begin() + 40 + 20 * 4),
            (std::vector<uint8_t>{kBlue.b, kBlue.g, kBlue.r, 255}));
  // The mask's last row is the top one, its first bit the transparent pixel.
  const size_t mask = 40 + 20 * 20 * 4;
  EXPECT_EQ(dib[mask + 19 * stride], 0x80);
  EXPECT_EQ(dib[mask + 19 * stride + 1], 0);
  EXPECT_EQ(dib[mask], 0);
}

TEST(IconPictures, EverySizeFromOnePngLargestAsPng) {
  const std::vector<IconPicture> pictures = Pictures(Halves(512, kRed, kBlue));
  ASSERT_EQ(pictures.size(), std::size(kIconSides));
  for (size_t i = 0; i < pictures.size(); ++i) {
    const IconPicture& p = pictures[i];
    EXPECT_EQ(p.side, kIconSides[i]);
    EXPECT_EQ(p.png, p.side == 256) << p.side;
    if (p.png) {
      Canvas back;
      std::string why;
      ASSERT_TRUE(DecodePng(p.bytes, back, why)) << why;
      EXPECT_EQ(back.Width(), 256);
      EXPECT_TRUE(SameColour(back.At(10, 10), kRed));
    } else {
      EXPECT_EQ(Le32(p.bytes, 4), static_cast<uint32_t>(p.side));
    }
  }
  std::vector<IconPicture> none;
  std::string why;
  EXPECT_FALSE(MakeIconPictures(Png(Canvas(256, 255)), none, why));
  EXPECT_NE(why.find("256 x 255, not a square"), std::string::npos) << why;
}

// The icon group 128 of an image, read back through its resource tree.
std::vector<IconGroupPicture> GroupOf(const std::vector<uint8_t>& image) {
  ResourceNode root;
  std::string why;
  EXPECT_TRUE(ReadResourceTree(image, root, why)) << why;
  std::vector<IconGroupPicture> group;
  EXPECT_TRUE(ReadIconGroup(root, 128, group));
  return group;
}

uint32_t SectionCount(const std::vector<uint8_t>& image) { return Le16(image, Le32(image, 0x3C) + 6); }

class PackedIcon : public ::testing::TestWithParam<bool> {
 protected:
  std::vector<uint8_t> Exe() const {
    PeLayout layout;
    layout.pe32Plus = GetParam();
    return BuildPeImage(layout);
  }
  PackedImage Pack(const std::vector<uint8_t>& exe, const std::vector<IconPicture>& icon) {
    ZipWriter zip;
    EXPECT_TRUE(zip.AddEntry("config/cg.txt", std::vector<uint8_t>{'[', ']'}));
    EXPECT_TRUE(zip.Finish());
    PackedImage packed;
    std::string why;
    EXPECT_TRUE(ComposePackedImage(exe, zip.Bytes(), packed, why, &icon)) << why;
    EXPECT_TRUE(VerifyPackedImage(packed.bytes, zip.Entries(), why)) << why;
    packed.bytes.resize(packed.imageEnd);
    return packed;
  }
};

TEST_P(PackedIcon, GroupHoldsEverySizeAndRePackingReplacesItInPlace) {
  const std::vector<uint8_t> exe = Exe();
  const PackedImage first = Pack(exe, Pictures(Halves(256, kRed, kBlue)));
  EXPECT_TRUE(first.iconWritten);
  EXPECT_EQ(SectionCount(first.bytes), SectionCount(exe) + 1);
  const std::vector<IconGroupPicture> group = GroupOf(first.bytes);
  ASSERT_EQ(group.size(), std::size(kIconSides));
  for (size_t i = 0; i < group.size(); ++i) {
    EXPECT_EQ(group[i].width, kIconSides[i]);
    EXPECT_EQ(group[i].height, kIconSides[i]);
    EXPECT_EQ(group[i].bitCount, 32);
    EXPECT_FALSE(group[i].bytes.empty()) << "no RT_ICON " << group[i].iconId;
  }
  // Packed again with another icon: the same section, the new pictures.
  const PackedImage second = Pack(first.bytes, Pictures(Halves(256, kBlue, kRed)));
  EXPECT_EQ(SectionCount(second.bytes), SectionCount(first.bytes));
  EXPECT_EQ(second.bytes.size(), first.bytes.size());
  Canvas largest;
  std::string why;
  ASSERT_TRUE(DecodePng(GroupOf(second.bytes).front().bytes, largest, why)) << why;
  EXPECT_TRUE(SameColour(largest.At(10, 10), kBlue));
}

INSTANTIATE_TEST_SUITE_P(Pe, PackedIcon, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Pe32Plus" : "Pe32";
                         });

ResourceNode Node(uint16_t id) {
  ResourceNode n;
  n.name.id = id;
  return n;
}
ResourceNode Leaf(uint16_t language, std::vector<uint8_t> data) {
  ResourceNode n = Node(language);
  n.isData = true;
  n.data = std::move(data);
  return n;
}
ResourceNode Branch(ResourceNode node, ResourceNode child) {
  node.children.push_back(std::move(child));
  return node;
}

TEST(IconResources, EverythingElseIsKeptAndTheGroupKeepsItsLanguage) {
  ResourceNode tree;
  const std::vector<uint8_t> manifest = {'<', 'x', '/', '>'};
  tree.children.push_back(Branch(Node(24), Branch(Node(1), Leaf(0x409, manifest))));
  ResourceNode named = Node(0);
  named.name.isString = true;
  named.name.text = u"SKIN";
  ResourceNode namedEntry = Node(0);
  namedEntry.name.isString = true;
  namedEntry.name.text = u"LOGO";
  tree.children.push_back(Branch(named, Branch(namedEntry, Leaf(0, {1, 2, 3}))));
  tree.children.push_back(Branch(Node(kResourceTypeIcon), Branch(Node(7), Leaf(0x804, {9}))));
  tree.children.push_back(Branch(Node(kResourceTypeGroupIcon), Branch(Node(128), Leaf(0x804, {0}))));
  std::vector<uint8_t> image = BuildPeImage(PeLayout{});
  std::string why;
  ASSERT_TRUE(PlaceResourceTree(image, tree, why)) << why;
  ASSERT_TRUE(ReplaceIconResources(image, Pictures(Canvas(256, 256, kRed)), 128, why)) << why;

  ResourceNode back;
  ASSERT_TRUE(ReadResourceTree(image, back, why)) << why;
  ASSERT_EQ(back.children.size(), 4u);
  EXPECT_TRUE(back.children[0].name.isString);  // named types first
  EXPECT_EQ(back.children[0].name.text, u"SKIN");
  EXPECT_EQ(back.children[0].children.at(0).name.text, u"LOGO");
  EXPECT_EQ(back.children[0].children.at(0).children.at(0).data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back.children[1].name.id, kResourceTypeIcon);
  ASSERT_EQ(back.children[1].children.size(), std::size(kIconSides));  // the old icon 7 is gone
  EXPECT_EQ(back.children[1].children.back().name.id, std::size(kIconSides));
  EXPECT_EQ(back.children[2].name.id, kResourceTypeGroupIcon);
  EXPECT_EQ(back.children[2].children.at(0).children.at(0).name.id, 0x804);
  EXPECT_EQ(back.children[3].name.id, 24);
  EXPECT_EQ(back.children[3].children.at(0).children.at(0).data, manifest);
  EXPECT_EQ(back.children[3].children.at(0).children.at(0).name.id, 0x409);
}

TEST(IconResources, DamagedTreesAndFullHeadersAreRefusedWithAReason) {
  std::vector<uint8_t> image = BuildPeImage(PeLayout{});
  std::string why;
  const ResourceNode tree = Branch(ResourceNode{}, Branch(Node(24), Branch(Node(1), Leaf(0, {1}))));
  ASSERT_TRUE(PlaceResourceTree(image, tree, why)) << why;
  const size_t section = image.size() - 0x200;  // the tree's section, the last one
  struct Damage {
    size_t at;
    uint8_t value;
    const char* reason;
  };
  const Damage damages[] = {
      {section + 12, 0xFF, "a directory's entries run out of its section"},  // named entries: 255
      {section + 16 + 7, 0x00, "an entry at the wrong level of the tree"},   // type entry points at data
      {section + 16 + 6, 0x7F, "a directory lies outside its section"},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> damaged = image;
    damaged[d.at] = d.value;
    ResourceNode root;
    EXPECT_FALSE(ReadResourceTree(damaged, root, why)) << d.reason;
    EXPECT_NE(why.find(d.reason), std::string::npos) << why;
    EXPECT_FALSE(ReplaceIconResources(damaged, {}, 128, why));
  }
  // Section headers filling the headers: no room for another.
  PeLayout full;
  full.sections = 20;
  std::vector<uint8_t> crowded = BuildPeImage(full);
  EXPECT_FALSE(ReplaceIconResources(crowded, Pictures(Canvas(256, 256, kRed)), 128, why));
  EXPECT_NE(why.find("no room for another section"), std::string::npos) << why;
}

TEST(IconResources, PackingTheIconDropsTheSignatureOfTheOldImage) {
  PeLayout layout;
  layout.certificateOffset = 0x500;  // inside the image: still no longer valid
  layout.certificateSize = 0x100;
  const std::vector<uint8_t> exe = BuildPeImage(layout);
  const std::vector<uint8_t> archive = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<IconPicture> icon = Pictures(Canvas(256, 256, kRed));
  PackedImage plain, branded;
  std::string why;
  ASSERT_TRUE(ComposePackedImage(exe, archive, plain, why)) << why;
  EXPECT_FALSE(plain.droppedCertificate);
  ASSERT_TRUE(ComposePackedImage(exe, archive, branded, why, &icon)) << why;
  EXPECT_TRUE(branded.droppedCertificate);
  const size_t security = Le32(exe, 0x3C) + 24 + 96 + 8 * 4;
  EXPECT_EQ(Le32(branded.bytes, security), 0u);
  EXPECT_EQ(Le32(branded.bytes, security + 4), 0u);
}

// A launcher as the linker lays it out: its resource tree in ".rsrc", which
// another section follows (".reloc" in the real one).
std::vector<uint8_t> ExeWithResourcesBeforeTheLastSection() {
  std::vector<uint8_t> exe = BuildPeImage(PeLayout{});
  const uint32_t nt = Le32(exe, 0x3C), table = nt + 24 + 224, directory = nt + 24 + 96 + 8 * 2;
  const std::vector<uint8_t> tree = WriteResourceTree(
      Branch(ResourceNode{}, Branch(Node(kResourceTypeGroupIcon), Branch(Node(128), Leaf(0x804, {0})))),
      0x1000);
  EXPECT_LE(tree.size(), 0x200u);
  std::copy(tree.begin(), tree.end(), exe.begin() + Le32(exe, table + 20));
  std::copy(kResourceSectionName, kResourceSectionName + 5, exe.begin() + table);
  const uint32_t entry[] = {0x1000, static_cast<uint32_t>(tree.size())};
  for (int i = 0; i < 8; ++i) exe[directory + i] = static_cast<uint8_t>(entry[i / 4] >> (8 * (i % 4)));
  return exe;
}

TEST(IconPack, PackSaysWhatTheIconBecameAndWhenAnEarlierOneStays) {
  ScratchDir dir;
  WriteGoodSkin(dir / "skin");
  WriteBytes(dir / "launcher.exe", ExeWithResourcesBeforeTheLastSection());
  WriteBytes(dir / "skin/icon.png", Png(Halves(256, kRed, kBlue)));
  PackOptions options{dir / "launcher.exe", dir / "skin", dir / "branded.exe", false};
  CommandOutput output;
  ASSERT_EQ(RunPackCommand(options, output), 0) << output.out << output.err;
  EXPECT_NE(
      output.out.find("icon: icon.png is the executable's icon now (256, 64, 48, 40, 32, 24, 20, 16 pixels)"),
      std::string::npos)
      << output.out;
  const std::vector<uint8_t> branded = ReadBytes(dir / "branded.exe");
  EXPECT_EQ(GroupOf(branded).size(), std::size(kIconSides));
  EXPECT_TRUE(ResourcesAreBranded(branded));
  EXPECT_FALSE(ResourcesAreBranded(ReadBytes(dir / "launcher.exe")));
  output = CommandOutput{};
  ASSERT_EQ(RunListCommand(dir / "branded.exe", output), 0) << output.err;
  EXPECT_NE(
      output.out.find("icon:        config/icon.png (the executable's icon: 256, 64, 48, 40, 32, 24, 20, 16 "
                      "pixels)"),
      std::string::npos)
      << output.out;

  std::filesystem::remove(dir / "skin/icon.png");
  options.exePath = dir / "branded.exe";
  options.outPath = dir / "again.exe";
  output = CommandOutput{};
  ASSERT_EQ(RunPackCommand(options, output), 0) << output.out << output.err;
  EXPECT_NE(output.out.find("carries the icon of an earlier pack and this skin has no icon.png"),
            std::string::npos)
      << output.out;
  EXPECT_EQ(output.out.find("icon: "), std::string::npos) << output.out;
  output = CommandOutput{};
  ASSERT_EQ(RunListCommand(dir / "again.exe", output), 0) << output.err;
  EXPECT_NE(output.out.find("icon:        an earlier pack's, not in this archive"), std::string::npos)
      << output.out;
}

}  // namespace
