// One update download with the Linux launcher's own downloader (libsoup, as
// its update worker runs it), timed inside the process as curl's time_total
// is:
//
//   download_bench_gtk URL LOCAL_PATH
//
// Prints "<seconds> <bytes>" and removes the file again; exit code 1 when
// the download fails.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "update/http_transfer.h"
#include "update/http_transfer_webkit.h"
#include "update/update_rules.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench_gtk URL LOCAL_PATH\n");
    return 2;
  }
  HttpFetch request;
  request.url = argv[1];
  request.localPath = argv[2];
  request.maxBytes = kMaxExecutableDownloadBytes;
  request.agent = "download_bench_gtk";
  const auto start = std::chrono::steady_clock::now();
  const bool ok = FetchToFile(request);
  const auto end = std::chrono::steady_clock::now();
  struct stat info {};
  const long long bytes = ok && stat(argv[2], &info) == 0 ? static_cast<long long>(info.st_size) : 0;
  unlink(argv[2]);
  if (!ok) {
    std::fprintf(stderr, "download_bench_gtk: the download failed\n");
    return 1;
  }
  std::printf("%.4f %lld\n", std::chrono::duration<double>(end - start).count(), bytes);
  return 0;
}
