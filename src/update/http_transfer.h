// One HTTP download into a local file: the one transfer interface of the
// update, implemented once per platform (http_transfer_win.cpp over
// WinInet, http_transfer_webkit.cpp over libsoup), both by the request rules of
// http_rules.h.
//
// What a failed download leaves on disk is part of the contract, because the
// update steps decide from it what to clean up: only a complete body, within
// the size limit and as long as an announced Content-Length says, returns
// true, with the file holding it byte for byte. Every other outcome leaves
// no file of the download's making at the local path:
//   - the URL cannot be opened (bad URL, host not found, connection refused),
//     the status cannot be read, a status outside 200..299, a refused
//     redirect, a Content-Length above the limit: nothing is written;
//   - the body breaks off (read error, fewer bytes than the announced
//     Content-Length, a write that fails), runs past the size limit, or the
//     download is cancelled: the local file is deleted, so a partial
//     download is never mistaken for a complete one.
// Where the platforms differ, on purpose:
//   - Windows creates or truncates the local file and deletes a file already
//     at the path when the download fails (the update's names are its own);
//   - Linux creates the file exclusively, mode 0600: a name that exists
//     already (a file, a planted link) fails the download and is left as it
//     is.
// The one break that cannot be seen here is a chunked body that breaks off
// where the library takes the close for its end (as Wine's WinInet does):
// whoever runs a download must not trust its bytes on this alone (the update
// verifies the executable's signature).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "update/http_rules.h"

// Asks running downloads to give up: between reads on every platform, and
// at once on Linux, where a blocked read is cancelled too. One per update
// run; it must outlive the downloads that watch it.
class HttpCancel {
 public:
  HttpCancel();
  ~HttpCancel();
  HttpCancel(const HttpCancel&) = delete;
  HttpCancel& operator=(const HttpCancel&) = delete;

  // Safe from any thread.
  void Cancel();
  bool IsCancelled() const { return m_cancelled.load(); }
  // The platform's own token (a GCancellable on Linux; null on Windows).
  void* Native() const { return m_native; }

 private:
  std::atomic<bool> m_cancelled{false};
  void* m_native = nullptr;
};

struct HttpFetch {
  std::string url;        // an http or https URL (BuildServerUrl)
  std::string localPath;  // bytes in the system code page, shorter than kMaxPathBytes
  uint64_t maxBytes = kMaxExecutableDownloadBytes;  // the most the body may have
  std::string agent;                                // HttpUserAgent
  // Connect and receive limits (sending takes the receive limit too).
  uint32_t connectMs = kConnectTimeoutMs;
  uint32_t receiveMs = kReceiveTimeoutMs;
  const HttpCancel* cancel = nullptr;  // none: never cancelled
};

// Blocks the calling thread until the transfer ends. Each call opens and
// closes its own session, so nothing is held between calls. `why` (may be
// null) says how a failed download failed.
bool FetchToFile(const HttpFetch& fetch, FetchFailure* why = nullptr);

// The running executable's user-agent (HttpUserAgent of its own path);
// empty when the path cannot be read.
std::string ApplicationName();
