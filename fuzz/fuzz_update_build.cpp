// The version rule over a downloaded build, through the same reading path
// as the update worker: the input is "running version LF announced line LF
// cg.txt text"; the text is packed as config/cg.txt into an archive appended
// to a small executable image (the unit tests' builders), and that image is
// judged. The whole input is judged as an executable file of its own too.
//
// Properties: a build is readable exactly when the start-up code loads it;
// an installed build is newer than the running one and is the announced
// one, so, once running, it never installs itself (or anything of the same
// version) again for the same announcement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "fuzz_check.h"
#include "pe_image_for_tests.h"
#include "update/update_rules.h"
#include "zip_writer_for_tests.h"

namespace {

bool SameVersion(const UpdateVersion& a, const UpdateVersion& b) {
  return a.major == b.major && a.minor == b.minor;
}

void CheckVerdict(const std::string& running, const std::string& announced,
                  const std::vector<uint8_t>& image) {
  const BuildVerdict verdict = JudgeDownloadedBuild(running, announced, image.data(), image.size());
  LauncherConfig build;
  const bool readable = build.LoadBuildImage(image.data(), image.size());
  FUZZ_CHECK(readable == (verdict != BuildVerdict::Unreadable));
  if (verdict != BuildVerdict::Install) return;

  const UpdateVersion own = ParseVersion(build.GetSettings().version);
  const UpdateVersion was = ParseVersion(running);
  const UpdateVersion told = ParseVersion(announced);
  FUZZ_CHECK(IsNewerVersion(was, own));
  FUZZ_CHECK(SameVersion(own, told));
  // Running now: the same announcement offers it nothing, itself included.
  FUZZ_CHECK(!IsNewerVersion(own, told));
  FUZZ_CHECK(JudgeDownloadedBuild(build.GetSettings().version, announced, image.data(), image.size()) ==
             BuildVerdict::NotNewer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\n');
  const size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
  if (second == std::string::npos) return 0;
  const std::string running = input.substr(0, first);
  const std::string announced = input.substr(first + 1, second - first - 1);
  const std::string config = input.substr(second + 1);

  TestPeLayout layout;
  layout.pe32Plus = (size & 1) != 0;
  layout.sections = {{0x400, 0x200}, {0x600, 0x100}};
  // Deflated as launcher-pack writes it, or stored.
  const std::vector<uint8_t> archive = BuildTestZip({{"config/cg.txt", ToBytes(config), (size & 2) != 0},
                                                     {"config/main1.png", ToBytes("png")}})
                                           .bytes;
  CheckVerdict(running, announced, Concat(BuildTestPeImage(layout), archive));
  CheckVerdict(running, announced, std::vector<uint8_t>(data, data + size));
  return 0;
}
