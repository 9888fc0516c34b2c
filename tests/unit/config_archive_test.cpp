// The configuration read from an archive appended to an executable image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "pe_image_for_tests.h"
#include "zip_writer_for_tests.h"

namespace {

// Capture has no context argument, so the reports go into this global. It outlives each test,
// which is why SetUp empties it.
std::vector<std::string> g_reports;

void Capture(const char* utf8Text) { g_reports.push_back(utf8Text); }

// Builds the smallest image these tests need. Its second section ends at 0x800 + 0x200 = 0xA00,
// and whatever a test appends comes after that.
std::vector<uint8_t> Executable() {
  TestPeLayout layout;
  layout.sections = {{0x400, 0x400}, {0x800, 0x200}};
  return BuildTestPeImage(layout);
}

class ConfigArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    config.SetFailureReporter(Capture);
  }
  LauncherConfig config;
};

TEST_F(ConfigArchive, ReadsConfigurationFromAppendedArchive) {
  // The archive goes directly behind the executable, and its offsets still count from its own
  // start. Opening must therefore work out where the archive begins.
  const std::vector<uint8_t> image =
      Concat(Executable(), BuildTestZip({{"config/main1.png", ToBytes("png")},
                                         {"config/cg.txt",
                                          ToBytes("[global]\nlinkCount=1\ntitle=Game\n[link1]\n"
                                                  "type=4\n"),
                                          true}})
                               .bytes);
  // The image has to stay alive while entries are read, since the archive is read in place.
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  EXPECT_TRUE(config.Archive().IsOpen());
  // The order matters: open the archive, load the text from it, then parse what was loaded.
  ASSERT_TRUE(config.LoadConfigFile("config/cg.txt"));
  ASSERT_TRUE(config.ParseConfig());
  EXPECT_EQ(config.GetSettings().title, "Game");
  EXPECT_EQ(config.GetLinks().at(0).type, 4);

  std::vector<uint8_t> png;
  ASSERT_TRUE(config.ReadArchiveEntry("config/main1.png", png));
  EXPECT_EQ(png, ToBytes("png"));
  // A successful run must not report anything.
  EXPECT_TRUE(g_reports.empty());
}

// Start-up reads the archive in place: opening it and reading cg.txt touch
// the same bytes whether 1 MB or 64 MB of executable lie in front.
TEST_F(ConfigArchive, OpeningReadsTheSameBytesWhateverTheExecutablesSize) {
  // Both rounds append these same bytes, so any difference in the counts can only come from the
  // executable in front.
  const std::vector<uint8_t> archive =
      BuildTestZip(
          {{"config/cg.txt", ToBytes("[global]\nlinkCount=1\n"), true}, {"config/main1.png", ToBytes("png")}})
          .bytes;
  uint64_t counts[2] = {};
  const uint32_t sizes[2] = {1u << 20, 64u << 20};
  for (int i = 0; i < 2; ++i) {
    TestPeLayout layout;
    // The section fills the image from 0x400 up to the wanted size, 1 MB or 64 MB.
    layout.sections = {{0x400, sizes[i] - 0x400}};
    const std::vector<uint8_t> image = Concat(BuildTestPeImage(layout), archive);
    // A new object for each size keeps the first round's reads out of the second round's count.
    LauncherConfig sized;
    ASSERT_EQ(sized.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
    std::vector<uint8_t> text;
    ASSERT_TRUE(sized.ReadArchiveEntry("config/cg.txt", text));
    counts[i] = sized.Archive().BytesRead();
  }
  EXPECT_EQ(counts[0], counts[1]);
  // Without this, a counter stuck at zero would pass the comparison above.
  EXPECT_GT(counts[0], 0u);
  // minizip reads the central directory and the entry's headers more than
  // once, but nothing of the executable in front.
  EXPECT_LE(counts[0], archive.size() * 4) << "read more than the archive could explain";
}

TEST_F(ConfigArchive, SecondOfTwoAppendedArchivesWins) {
  const std::vector<uint8_t> image =
      Concat(Concat(Executable(), BuildTestZip({{"config/cg.txt", ToBytes("[global]\nlinkCount=1\n")},
                                                {"config/logo.png", ToBytes("old logo")}})
                                      .bytes),
             BuildTestZip({{"config/cg.txt", ToBytes("[global]\nlinkCount=2\n")}}).bytes);
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  ASSERT_TRUE(config.LoadConfigFile("config/cg.txt"));
  ASSERT_TRUE(config.ParseConfig());
  // Two links show that the second archive's text was read, since the first one asks for a single
  // link.
  EXPECT_EQ(config.GetLinks().size(), 2u);
  std::vector<uint8_t> logo;
  // The two archives are not merged: a file found only in the earlier one is out of reach.
  EXPECT_FALSE(config.ReadArchiveEntry("config/logo.png", logo));
}

TEST_F(ConfigArchive, OpenResultsForWhatIsAppended) {
  std::vector<uint8_t> damagedHeader = Executable();
  // This is the low byte of the offset to the PE header. With that header not found, the end of
  // the executable is unknown, so even a good archive behind it counts as nothing appended.
  damagedHeader[0x3C] = 0xFF;  // e_lfanew far beyond the file
  const std::vector<uint8_t> zip = BuildTestZip({{"config/cg.txt", ToBytes("x")}}).bytes;

  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    LauncherConfig::ArchiveOpenResult expected;
  };
  // NotZip needs a readable executable with something else behind it. A bare archive has no
  // executable in front and so gives NothingAppended.
  const Case cases[] = {
      {"nothing appended", Executable(), LauncherConfig::ArchiveOpenResult::NothingAppended},
      {"junk appended", Concat(Executable(), std::vector<uint8_t>(3000, 0x42)),
       LauncherConfig::ArchiveOpenResult::NotZip},
      {"archive behind a damaged header", Concat(damagedHeader, zip),
       LauncherConfig::ArchiveOpenResult::NothingAppended},
      {"not an executable at all", zip, LauncherConfig::ArchiveOpenResult::NothingAppended},
  };
  for (const Case& c : cases) {
    LauncherConfig fresh;
    fresh.SetFailureReporter(Capture);
    EXPECT_EQ(fresh.OpenArchiveImage(c.image.data(), c.image.size()), c.expected) << c.name;
    EXPECT_FALSE(fresh.Archive().IsOpen()) << c.name;
  }
  // A failed open is told through its result alone; the failure reporter stays silent.
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(ConfigArchive, MissingOrMisnamedConfigurationIsReported) {
  // Entry names are matched with their letter case, so "Config" is not "config". Opening still
  // succeeds because it does not look for the configuration file.
  const std::vector<uint8_t> image =
      Concat(Executable(), BuildTestZip({{"Config/cg.txt", ToBytes("[global]\nlinkCount=1\n")}}).bytes);
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  EXPECT_FALSE(config.LoadConfigFile("config/cg.txt"));
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], u8"读取ini文件失败");
}

TEST_F(ConfigArchive, DamagedConfigurationIsReportedAsUnreadable) {
  TestZipEntry entry("config/cg.txt", ToBytes("[global]\nlinkCount=1\n"));
  // The wrong checksum does not stop the archive from opening; it shows only when the entry is
  // read. The player then sees the same text as for a missing file.
  entry.crc = 0xDEADBEEF;
  const std::vector<uint8_t> image = Concat(Executable(), BuildTestZip({entry}).bytes);
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  EXPECT_FALSE(config.LoadConfigFile("config/cg.txt"));
  EXPECT_EQ(g_reports, std::vector<std::string>{u8"读取ini文件失败"});
}

TEST_F(ConfigArchive, NoArchiveMeansNoEntries) {
  std::vector<uint8_t> out;
  // Reading an entry fails quietly, while loading the configuration reports. That is why two
  // failed calls leave exactly one report.
  EXPECT_FALSE(config.ReadArchiveEntry("config/cg.txt", out));
  EXPECT_FALSE(config.LoadConfigFile("config/cg.txt"));
  EXPECT_EQ(g_reports, std::vector<std::string>{u8"读取ini文件失败"});
}

TEST_F(ConfigArchive, ReportsGoNowhereWithoutReporter) {
  // This object never gets a reporter, so both calls must cope with having none. The empty list
  // also shows that the fixture's reporter belongs to its own object and is not shared.
  LauncherConfig silent;
  silent.ReportFailure("ignored");
  EXPECT_FALSE(silent.LoadConfigFile("config/cg.txt"));
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace
