// The archive writer against the launcher's own reader: what we write must
// come back byte for byte, in the method we claim, and the same every time.

#include "zip_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "config/zip_archive.h"
#include "zip_directory.h"

namespace {

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Noise(size_t n) {
  std::mt19937 random(42);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(random());
  return v;
}

struct EntryCase {
  const char* name;
  std::vector<uint8_t> data;
  uint16_t method;  // what the writer must choose
};

TEST(ZipWriter, EntriesReadBackThroughTheLaunchersReader) {
  std::string repetitive;
  for (int i = 0; i < 200; ++i) repetitive += "[link" + std::to_string(i) + "]\r\ntype=1\r\n";
  const std::vector<EntryCase> cases = {
      {"config/cg.txt", Text(repetitive), 8},  // compresses: deflate
      {"config/noise.png", Noise(5000), 0},    // does not: stored
      {"config/empty.txt", {}, 0},             // zero bytes
      {"config/sub/one.txt", Text("x"), 0},    // deflate would be longer
  };
  ZipWriter writer;
  for (const EntryCase& c : cases) ASSERT_TRUE(writer.AddEntry(c.name, c.data)) << c.name;
  ASSERT_TRUE(writer.Finish());

  ZipArchive archive;
  ASSERT_TRUE(archive.Open(writer.Bytes().data(), writer.Bytes().size()));
  std::vector<ZipDirectoryEntry> directory;
  ASSERT_TRUE(ReadZipDirectory(writer.Bytes().data(), writer.Bytes().size(), directory));
  ASSERT_EQ(directory.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<uint8_t> back;
    EXPECT_EQ(archive.ReadEntry(cases[i].name, back), EntryReadResult::Ok) << cases[i].name;
    EXPECT_EQ(back, cases[i].data) << cases[i].name;
    EXPECT_EQ(directory[i].name, cases[i].name);
    EXPECT_EQ(directory[i].method, cases[i].method) << cases[i].name;
    EXPECT_LE(directory[i].compressedSize, cases[i].data.size()) << cases[i].name;
  }
}

TEST(ZipWriter, SameInputGivesSameBytes) {
  ZipWriter a, b;
  for (ZipWriter* w : {&a, &b}) {
    ASSERT_TRUE(w->AddEntry("config/cg.txt", Text("[global]\nlinkCount=1\n")));
    ASSERT_TRUE(w->AddEntry("config/main1.png", Noise(300)));
    ASSERT_TRUE(w->Finish());
  }
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST(ZipWriter, ReadableAfterOtherBytes) {
  // Offsets count from the archive's own start: the launcher hands its
  // reader the bytes after the executable, and a plain unzip copes too.
  ZipWriter writer;
  ASSERT_TRUE(writer.AddEntry("config/cg.txt", Text("abc")));
  ASSERT_TRUE(writer.Finish());
  std::vector<uint8_t> withPrefix(777, 0xCC);
  withPrefix.insert(withPrefix.end(), writer.Bytes().begin(), writer.Bytes().end());
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(withPrefix.data(), withPrefix.size()));
  std::vector<uint8_t> back;
  EXPECT_EQ(archive.ReadEntry("config/cg.txt", back), EntryReadResult::Ok);
  EXPECT_EQ(back, Text("abc"));
}

TEST(ZipWriter, RefusesEntriesAfterFinish) {
  ZipWriter writer;
  ASSERT_TRUE(writer.Finish());
  EXPECT_FALSE(writer.AddEntry("config/late.txt", Text("x")));
}

}  // namespace
