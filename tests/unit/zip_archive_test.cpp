/*
 * Checks ZipArchive on archives that BuildTestZip makes in memory: reading and listing entries,
 * finding the archive inside a larger block, exact name lookup, refusing blocks that are no
 * archive, and reporting damaged entries. Each test opens a block of bytes that outlives the
 * archive object and then compares both the result code and the output buffer. The buffer is often
 * filled beforehand, so that a failed or empty read must be seen to clear it. The damaged entries
 * run as a parameterized test over one table, each next to an intact entry that has to stay
 * readable.
 */
#include "config/zip_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "zip_writer_for_tests.h"

namespace {

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Compressible but not trivial, and longer than one read chunk.
std::vector<uint8_t> LargePayload(size_t size) {
  std::vector<uint8_t> data(size);
  uint32_t x = 12345;
  // A linear congruential generator with a fixed start, so every run gets the same bytes. The
  // first step gives x = 3554416254; shifted right by 16 that is 54236, whose remainder by 16 is
  // 12, so the first byte is 'm'. With just the letters 'a' to 'p' in use, deflate has something
  // to save but no long repeats to live on.
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>((x >> 16) % 16 + 'a');
  }
  return data;
}

TEST(ZipArchive, ReadsStoredDeflatedAndEmptyEntries) {
  const std::vector<uint8_t> large = LargePayload(300 * 1024);
  const TestZip zip = BuildTestZip({
      {"config/cg.txt", ToBytes("[global]\nlinkCount=1\n")},
      {"config/main1.png", large, true},
      {"empty-stored", {}},
      {"empty-deflated", {}, true},
  });
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(zip.bytes.data(), zip.bytes.size()));
  EXPECT_TRUE(archive.IsOpen());

  std::vector<uint8_t> out;
  ASSERT_EQ(archive.ReadEntry("config/cg.txt", out), EntryReadResult::Ok);
  EXPECT_EQ(AsText(out), "[global]\nlinkCount=1\n");
  ASSERT_EQ(archive.ReadEntry("config/main1.png", out), EntryReadResult::Ok);
  EXPECT_EQ(out, large);
  for (const char* name : {"empty-stored", "empty-deflated"}) {
    // Three leftover bytes, so an empty entry has to clear the buffer and not merely add nothing
    // to it.
    out.assign(3, 'x');
    EXPECT_EQ(archive.ReadEntry(name, out), EntryReadResult::Ok) << name;
    EXPECT_TRUE(out.empty()) << name;
  }

  // The list keeps the order in which the entries were given to BuildTestZip, so index 1 is the
  // large deflated entry here and in zip.dataSizes.
  const std::vector<ZipEntryInfo> entries = archive.ListEntries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].name, "config/main1.png");
  EXPECT_EQ(entries[1].uncompressedSize, large.size());
  EXPECT_EQ(entries[1].compressedSize, zip.dataSizes[1]);
  // Makes sure the entry really was compressed, so that reading it back went through inflation.
  EXPECT_LT(entries[1].compressedSize, entries[1].uncompressedSize);
  EXPECT_EQ(entries[3].name, "empty-deflated");
}

// The offsets inside the archive count from its own first byte. Behind 5000 other bytes the local
// header recorded at offset 0 lies at 5000, so the reader has to work out that shift itself.
TEST(ZipArchive, ReadsInPlaceBehindOtherBytes) {
  const TestZip zip = BuildTestZip({{"a.txt", ToBytes("alpha"), true}});
  const std::vector<uint8_t> block = Concat(std::vector<uint8_t>(5000, 0xCC), zip.bytes);
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(block.data(), block.size()));
  std::vector<uint8_t> out;
  ASSERT_EQ(archive.ReadEntry("a.txt", out), EntryReadResult::Ok);
  EXPECT_EQ(AsText(out), "alpha");
}

// The end record closest to the end of the block belongs to the second archive, and its offsets
// count from the second archive's start. Both hold config/cg.txt, so "new" shows which one was
// read.
TEST(ZipArchive, OfTwoArchivesBackToBackOnlyTheSecondIsSeen) {
  const TestZip first =
      BuildTestZip({{"config/cg.txt", ToBytes("old")}, {"config/old.png", ToBytes("only in the first")}});
  const TestZip second = BuildTestZip({{"config/cg.txt", ToBytes("new"), true}});
  const std::vector<uint8_t> block = Concat(first.bytes, second.bytes);

  ZipArchive archive;
  ASSERT_TRUE(archive.Open(block.data(), block.size()));
  std::vector<uint8_t> out;
  ASSERT_EQ(archive.ReadEntry("config/cg.txt", out), EntryReadResult::Ok);
  EXPECT_EQ(AsText(out), "new");
  EXPECT_EQ(archive.ReadEntry("config/old.png", out), EntryReadResult::NotFound);
  EXPECT_EQ(archive.ListEntries().size(), 1u);
}

TEST(ZipArchive, NamesMatchExactly) {
  // The length 19 is passed because a string made from the bare literal would end at the NUL after
  // 12 characters. This entry stands before the plain config/x.txt, so a lookup that compared up
  // to the NUL would return "embedded nul".
  const TestZip zip = BuildTestZip({
      {"Config/cg.txt", ToBytes("capital")},
      {std::string("config/x.txt\0hidden", 19), ToBytes("embedded nul")},
      {"config/x.txt", ToBytes("plain")},
  });
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(zip.bytes.data(), zip.bytes.size()));

  struct Lookup {
    const char* name;
    EntryReadResult result;
    const char* content;
  };
  // Covers a different case, a name one character short, a trailing space and the empty name; none
  // may match.
  const Lookup lookups[] = {
      {"config/cg.txt", EntryReadResult::NotFound, ""}, {"Config/cg.txt", EntryReadResult::Ok, "capital"},
      {"Config/cg.tx", EntryReadResult::NotFound, ""},  {"Config/cg.txt ", EntryReadResult::NotFound, ""},
      {"config/x.txt", EntryReadResult::Ok, "plain"},   {"", EntryReadResult::NotFound, ""},
  };
  for (const Lookup& l : lookups) {
    // Filled beforehand, since a lookup that finds nothing has to empty the buffer too.
    std::vector<uint8_t> out(4, 'z');
    EXPECT_EQ(archive.ReadEntry(l.name, out), l.result) << '"' << l.name << '"';
    EXPECT_EQ(AsText(out), l.content) << '"' << l.name << '"';
  }
}

TEST(ZipArchive, RejectsWhatIsNotAZip) {
  const TestZip zip = BuildTestZip({{"a", ToBytes("a")}});
  std::vector<uint8_t> noEnd = zip.bytes;
  // 22 bytes is the whole end record as BuildTestZip writes it, with no comment behind it.
  noEnd.resize(noEnd.size() - 22);  // without its end-of-central-directory record
  std::vector<uint8_t> badDirectory = zip.bytes;
  // The last two bytes are the comment length and the four before them the directory offset,
  // lowest byte first, so this changes its lowest byte. The directory starts at 32 (30 header
  // bytes, one of name, one of data); the change makes that 255, past the end of the 101 byte
  // archive.
  badDirectory[badDirectory.size() - 6] = 0xFF;  // directory offset beyond the record

  // The second block is an end record's signature with nothing after it, so finding the signature
  // is not enough to open.
  const std::vector<std::vector<uint8_t>> blocks = {std::vector<uint8_t>(4096, 0x90), ToBytes("PK\x05\x06"),
                                                    noEnd, badDirectory};
  for (size_t i = 0; i < blocks.size(); ++i) {
    ZipArchive archive;
    EXPECT_FALSE(archive.Open(blocks[i].data(), blocks[i].size())) << i;
    EXPECT_FALSE(archive.IsOpen()) << i;
  }
  ZipArchive archive;
  EXPECT_FALSE(archive.Open(nullptr, 0));
  std::vector<uint8_t> out;
  EXPECT_EQ(archive.ReadEntry("a", out), EntryReadResult::NotFound);
  EXPECT_TRUE(archive.ListEntries().empty());
}

// An Open that fails must not leave the earlier archive readable, or a caller would go on reading
// old entries after the failure.
TEST(ZipArchive, FailedOpenClosesTheEarlierArchiveAndMoveKeepsItReadable) {
  const TestZip zip = BuildTestZip({{"a", ToBytes("one")}});
  ZipArchive first;
  ASSERT_TRUE(first.Open(zip.bytes.data(), zip.bytes.size()));
  ZipArchive moved = std::move(first);
  std::vector<uint8_t> out;
  ASSERT_EQ(moved.ReadEntry("a", out), EntryReadResult::Ok);
  EXPECT_EQ(AsText(out), "one");

  const std::vector<uint8_t> junk(100, 1);
  EXPECT_FALSE(moved.Open(junk.data(), junk.size()));
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_EQ(moved.ReadEntry("a", out), EntryReadResult::NotFound);
}

// Damage comes in two ways: values in entry that make the headers lie while the archive is built,
// or a change to the finished bytes.
struct DamagedCase {
  const char* name;
  TestZipEntry entry;
  std::function<void(TestZip&)> damage;  // applied after building, may be empty
};

std::vector<uint8_t> Text() { return ToBytes(std::string(2000, 'q') + "the end of a long text"); }

TestZipEntry Entry(bool deflate) { return {"e", Text(), deflate}; }

// Takes the entry by value and returns the changed copy, so a table row can be written as one
// expression.
TestZipEntry With(TestZipEntry e, const std::function<void(TestZipEntry&)>& change) {
  change(e);
  return e;
}

// GoogleTest finds this by its name and signature and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class ZipArchiveDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(ZipArchiveDamaged, EntryIsReportedDamagedAndNothingLeaks) {
  const DamagedCase& c = GetParam();
  // The damaged entry comes first, so index 0 of the offsets and byte 0 of the archive belong to
  // it.
  TestZip zip = BuildTestZip({c.entry, {"intact", ToBytes("fine")}});
  if (c.damage) {
    c.damage(zip);
  }
  ZipArchive archive;
  // The directory itself is sound in every case, so opening succeeds and the damage must be found
  // when the entry is read.
  ASSERT_TRUE(archive.Open(zip.bytes.data(), zip.bytes.size()));
  std::vector<uint8_t> out(8, 'z');
  EXPECT_EQ(archive.ReadEntry("e", out), EntryReadResult::Damaged);
  EXPECT_TRUE(out.empty());
  // Never sized after what the directory claims.
  EXPECT_LT(out.capacity(), 4u * 1024 * 1024);
  // The archive stays usable.
  ASSERT_EQ(archive.ReadEntry("intact", out), EntryReadResult::Ok);
  EXPECT_EQ(AsText(out), "fine");
}

// Text is 2022 bytes, so the wrong sizes are 2032, 2012 and 2023. One deflated byte can yield
// about 1032 bytes at most, so a claim of 200 MiB would need some 200 KB of data and can be
// refused before any output is made. A flipped stored byte keeps every size right, which leaves
// the CRC to reveal it.
const DamagedCase kDamagedCases[] = {
    {"FlippedDeflatedByte", Entry(true),
     [](TestZip& z) { z.bytes[z.dataOffsets[0] + z.dataSizes[0] / 2] ^= 0xFF; }},
    {"FlippedStoredByteWithOldCrc", Entry(false),
     [](TestZip& z) { z.bytes[z.dataOffsets[0] + 100] ^= 0x01; }},
    {"StoredWrongCrc", With(Entry(false), [](TestZipEntry& e) { e.crc = 0x12345678; }), nullptr},
    {"DeflatedWrongCrc", With(Entry(true), [](TestZipEntry& e) { e.crc = 0x12345678; }), nullptr},
    {"DeflatedSizeTooLarge",
     With(Entry(true), [](TestZipEntry& e) { e.uncompressedSize = uint32_t(e.data.size() + 10); }), nullptr},
    {"DeflatedSizeTooSmall",
     With(Entry(true), [](TestZipEntry& e) { e.uncompressedSize = uint32_t(e.data.size() - 10); }), nullptr},
    {"StoredSizeLargerThanData",
     With(Entry(false), [](TestZipEntry& e) { e.uncompressedSize = uint32_t(e.data.size() + 1); }), nullptr},
    {"ClaimsFourGigabytes", With(Entry(true), [](TestZipEntry& e) { e.uncompressedSize = 0xFFFFFFF0u; }),
     nullptr},
    {"ClaimsMoreThanItsBytesCanHold",
     With(Entry(true), [](TestZipEntry& e) { e.uncompressedSize = 200u * 1024 * 1024; }), nullptr},
    {"UnknownMethod", With(Entry(false), [](TestZipEntry& e) { e.method = 12; }), nullptr},
    {"Encrypted", With(Entry(false), [](TestZipEntry& e) { e.flags = 1; }), nullptr},
    {"LocalHeaderMissing", Entry(true), [](TestZip& z) { z.bytes[0] = 'X'; }},
};

INSTANTIATE_TEST_SUITE_P(Entries, ZipArchiveDamaged, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                           // Becomes part of the test's name, so a case name must be unique and
                           // made of letters and digits.
                           return std::string(info.param.name);
                         });

}  // namespace
