// The rule that decides whether a downloaded build whose signature is good is
// installed: its own cg.txt version must be newer than the running build's and
// equal to the version the server announced. The builds here are synthetic
// executables with an appended archive, read by the start-up code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe_image_for_tests.h"
#include "update/update_rules.h"
#include "zip_writer_for_tests.h"

namespace {

std::vector<uint8_t> Executable() {
  TestPeLayout layout;
  layout.sections = {{0x400, 0x400}, {0x800, 0x200}};
  return BuildTestPeImage(layout);
}

std::string ConfigWithVersion(const std::string& version) {
  return "[global]\r\nlinkCount=1\r\nversion=" + version + "\r\n[link1]\r\ntype=3\r\n";
}

// An executable carrying `config` as config/cg.txt (deflated, as packing does).
std::vector<uint8_t> BuildWith(const std::string& config) {
  return Concat(
      Executable(),
      BuildTestZip({{"config/cg.txt", ToBytes(config), true}, {"config/main1.png", ToBytes("png")}}).bytes);
}

const char* Name(BuildVerdict verdict) {
  switch (verdict) {
    case BuildVerdict::Install:
      return "install";
    case BuildVerdict::NotNewer:
      return "not newer";
    case BuildVerdict::NotAnnounced:
      return "not announced";
    case BuildVerdict::Unreadable:
      return "unreadable";
  }
  return "?";
}

struct VersionCase {
  const char* name;
  const char* running;
  const char* announced;  // the version file's first line
  const char* build;      // the downloaded build's own version setting
  BuildVerdict verdict;
};

TEST(JudgeDownloadedBuild, InstallsOnlyTheAnnouncedNewerBuild) {
  const VersionCase cases[] = {
      {"newer and announced", "1.0", "1.1", "1.1", BuildVerdict::Install},
      {"numbers, not text", "1.9", "1.10", "1.10", BuildVerdict::Install},
      {"announced with a third part", "1.0", "1.1.7", "1.1", BuildVerdict::Install},
      {"build's third part ignored", "1.0", "1.1", "1.1.3", BuildVerdict::Install},
      {"same as running", "1.1", "1.1", "1.1", BuildVerdict::NotNewer},
      {"running build again, newer announced", "1.0", "1.1", "1.0", BuildVerdict::NotNewer},
      {"older, announced as newer", "1.3", "1.4", "1.2", BuildVerdict::NotNewer},
      {"older, and announced so", "1.3", "1.2", "1.2", BuildVerdict::NotNewer},
      {"newer, not the announced one", "1.0", "1.1", "1.2", BuildVerdict::NotAnnounced},
      {"newer than announced by major", "1.0", "1.1", "2.0", BuildVerdict::NotAnnounced},
      {"newer, announcement unreadable", "1.0", "", "1.1", BuildVerdict::NotAnnounced},
      {"no version in the build", "1.0", "1.1", "", BuildVerdict::NotNewer},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> image = BuildWith(ConfigWithVersion(c.build));
    const BuildVerdict verdict = JudgeDownloadedBuild(c.running, c.announced, image.data(), image.size());
    EXPECT_EQ(verdict, c.verdict) << Name(verdict);
  }
}

struct ImageCase {
  const char* name;
  std::vector<uint8_t> image;
};

// Builds whose version cannot be read the way their own start-up would read
// it are never installed, even when signed.
TEST(JudgeDownloadedBuild, RefusesABuildItCannotRead) {
  const std::string good = ConfigWithVersion("1.1");
  const ImageCase cases[] = {
      {"nothing appended", Executable()},
      {"not an executable", ToBytes("<html><body>1.1</body></html>")},
      {"junk appended", Concat(Executable(), ToBytes("version=1.1 and more bytes"))},
      {"no cg.txt", Concat(Executable(), BuildTestZip({{"config/main1.png", ToBytes("png")}}).bytes)},
      {"cg.txt in another folder",
       Concat(Executable(), BuildTestZip({{"Config/cg.txt", ToBytes(good)}}).bytes)},
      {"start-up would stop: no linkCount", BuildWith("[global]\r\nversion=1.1\r\n")},
      {"archive cut short",
       [&] {
         std::vector<uint8_t> image = BuildWith(good);
         image.resize(image.size() - 30);
         return image;
       }()},
      {"empty file", {}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildVerdict verdict = JudgeDownloadedBuild("1.0", "1.1", c.image.data(), c.image.size());
    EXPECT_EQ(verdict, BuildVerdict::Unreadable) << Name(verdict);
  }
  // The same build, readable, is installed: the cases above fail for what
  // they break, not for the versions.
  const std::vector<uint8_t> readable = BuildWith(good);
  EXPECT_EQ(JudgeDownloadedBuild("1.0", "1.1", readable.data(), readable.size()), BuildVerdict::Install);
}

TEST(JudgeBuildVersion, NoVersionReadIsUnreadable) {
  EXPECT_EQ(JudgeBuildVersion(UpdateVersion{1, 0}, UpdateVersion{1, 1}, nullptr), BuildVerdict::Unreadable);
  const UpdateVersion announced{1, 1};
  EXPECT_EQ(JudgeBuildVersion(UpdateVersion{1, 0}, announced, &announced), BuildVerdict::Install);
}

}  // namespace
