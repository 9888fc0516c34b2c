// Opening the self-archive and reading config/cg.txt, in a small and in a
// large executable: the launcher maps its own file and reads the archive in
// place from the mapping, so the cost should follow the archive, not the
// executable. Two files are made in OUT_DIR, each a PE image whose last
// section fills it up to the wanted size, followed by the same skin archive
// (SKIN_DIR packed as launcher-pack packs it). Each timed round maps the
// file read-only, opens the archive as start-up does, reads cg.txt and
// unmaps; the page cache is warm (the files were just written).
//
//   archive_bench SKIN_DIR OUT_DIR [ROUNDS]
//
// Prints "<bytes> median <microseconds> us" per file, then the ratio.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "packing.h"
#include "pe_image_for_tests.h"

namespace {

bool WriteExecutable(const std::string& path, uint64_t size, const std::vector<uint8_t>& archive) {
  const uint32_t headers = 0x400;
  const uint64_t raw = size - headers - archive.size();
  TestPeLayout layout;
  layout.sections = {{headers, static_cast<uint32_t>(raw)}};
  std::vector<uint8_t> image = BuildTestPeImage(layout);
  image.insert(image.end(), archive.begin(), archive.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

// One start-up's worth of archive work; false when anything fails.
// bytesRead (when given): what the archive reader read through its file
// functions.
bool OpenAndReadConfig(const std::string& path, uint64_t* bytesRead = nullptr) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  void* view =
      ok ? mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  ok = view != MAP_FAILED;
  if (ok) {
    LauncherConfig config;
    std::vector<uint8_t> text;
    ok = config.OpenArchiveImage(static_cast<const uint8_t*>(view), static_cast<size_t>(info.st_size)) ==
             LauncherConfig::ArchiveOpenResult::Ok &&
         config.ReadArchiveEntry("config/cg.txt", text) && !text.empty();
    if (bytesRead) *bytesRead = config.Archive().BytesRead();
    munmap(view, static_cast<size_t>(info.st_size));
  }
  close(fd);
  return ok;
}

double MedianMicroseconds(const std::string& path, int rounds, bool& ok) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ok = OpenAndReadConfig(path) && ok;
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: archive_bench SKIN_DIR OUT_DIR [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 101;
  ZipWriter zip;
  std::vector<std::string> skipped;
  std::string why;
  if (!BuildSkinArchive(argv[1], zip, skipped, why) || !zip.Finish()) {
    std::fprintf(stderr, "archive_bench: %s\n", why.c_str());
    return 1;
  }
  const uint64_t sizes[] = {1ull << 20, 200ull << 20};
  double medians[2] = {};
  uint64_t touched[2] = {};
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    const std::string path = std::string(argv[2]) + "/launcher-" + std::to_string(sizes[i] >> 20) + "mb.exe";
    if (!WriteExecutable(path, sizes[i], zip.Bytes())) {
      std::fprintf(stderr, "archive_bench: cannot write %s\n", path.c_str());
      return 1;
    }
    // One round untimed (page tables and caches) that also counts the bytes
    // read: a deterministic figure where the timing is noise.
    OpenAndReadConfig(path, &touched[i]);
    medians[i] = MedianMicroseconds(path, rounds, ok);
    std::printf("%llu bytes: median %.1f us over %d rounds, %llu bytes read by the archive reader\n",
                static_cast<unsigned long long>(sizes[i]), medians[i], rounds,
                static_cast<unsigned long long>(touched[i]));
    std::remove(path.c_str());
  }
  if (!ok) {
    std::fprintf(stderr, "archive_bench: the archive could not be read\n");
    return 1;
  }
  std::printf("ratio 200 MB / 1 MB: %.2f\n", medians[1] / medians[0]);
  std::printf("bytes read 200 MB / 1 MB: %llu / %llu (%s)\n", static_cast<unsigned long long>(touched[1]),
              static_cast<unsigned long long>(touched[0]), touched[0] == touched[1] ? "equal" : "DIFFERENT");
  return 0;
}
