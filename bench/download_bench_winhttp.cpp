// The same download as download_bench, through WinHTTP instead of WinInet,
// so that scripts/bench can put both beside curl in one run: the figures
// decide which client the updater should use. Not used by the launcher.
//
//   download_bench_winhttp URL LOCAL_PATH
//
// Prints "<seconds> <bytes>"; exit code 1 when the download fails.
#include <windows.h>

#include <winhttp.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Owns one WinHTTP handle and closes it when the scope ends, so the early returns in Download need
// no cleanup. Copying one would close the same handle twice.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

// Streams the body to path block by block and adds its size to bytes, which the caller must set to
// zero first. The handles close in reverse order: request, connection, session.
bool Download(const std::wstring& url, const wchar_t* path, unsigned long long& bytes) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  wchar_t host[256] = L"";
  wchar_t object[2048] = L"";
  // The lengths count wide characters, not bytes; a host or path too long for its buffer makes the
  // cracking fail.
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = object;
  parts.dwUrlPathLength = 2048;
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return false;
  Handle session{WinHttpOpen(L"download_bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) return false;
  Handle connection{WinHttpConnect(session.h, host, parts.nPort, 0)};
  if (!connection.h) return false;
  // The refresh flag asks proxies for a fresh copy, so that a cached one does not flatter the
  // timing.
  Handle request{WinHttpOpenRequest(connection.h, L"GET", object, nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_REFRESH)};
  if (!request.h || !WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, nullptr, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.h, nullptr))
    return false;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  constexpr DWORD kBlock = 1024 * 1024;
  // On the heap, since a block of 1 MiB would fill a default thread stack.
  std::unique_ptr<char[]> buffer(new char[kBlock]);
  bool ok = true;
  for (;;) {
    DWORD read = 0;
    if (!WinHttpReadData(request.h, buffer.get(), kBlock, &read)) {
      ok = false;
      // Leaves the loop rather than returning, so that the file is still closed below.
      break;
    }
    // A successful read of zero bytes marks the end of the body.
    if (read == 0) break;
    DWORD written = 0;
    if (!WriteFile(file, buffer.get(), read, &written, nullptr) || written != read) {
      ok = false;
      break;
    }
    bytes += read;
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench_winhttp URL LOCAL_PATH\n");
    return 2;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  unsigned long long bytes = 0;
  const bool ok = Download(argv[1], argv[2], bytes);
  QueryPerformanceCounter(&end);
  // Outside the timed span; it also removes a partial file after a failure.
  DeleteFileW(argv[2]);
  if (!ok) {
    std::fprintf(stderr, "download_bench_winhttp: the download failed\n");
    return 1;
  }
  // Ticks over ticks per second: 25,000,000 at 10,000,000 prints 2.5000.
  std::printf("%.4f %llu\n",
              static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart),
              bytes);
  return 0;
}
