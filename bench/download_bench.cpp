// One update download with the launcher's own downloader (WinInet), timed
// inside the process so that Wine's start-up is not counted, as curl's
// time_total does not count curl's:
//
//   download_bench URL LOCAL_PATH
//
// Prints "<seconds> <bytes>" and removes the file again; exit code 1 when
// the download fails.
#include <windows.h>

#include <cstdio>

#include "update/http_transfer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench URL LOCAL_PATH\n");
    return 2;
  }
  HttpFetch fetch;
  fetch.url = argv[1];
  fetch.localPath = argv[2];
  fetch.agent = ApplicationName();
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const bool ok = FetchToFile(fetch);
  QueryPerformanceCounter(&end);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  unsigned long long bytes = 0;
  if (ok && GetFileAttributesExA(argv[2], GetFileExInfoStandard, &data))
    bytes = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  DeleteFileA(argv[2]);
  if (!ok) {
    std::fprintf(stderr, "download_bench: the download failed\n");
    return 1;
  }
  std::printf("%.4f %llu\n",
              static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart),
              bytes);
  return 0;
}
