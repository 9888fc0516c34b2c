// One HTTP download into a local file, over WinInet, for the update worker.
//
// What a failed download leaves on disk is part of the contract, because the
// update worker decides from it what to clean up:
//   - the URL cannot be opened (bad URL, host not found, connection refused):
//     no file; a file already at the local path is deleted;
//   - the status cannot be read, or the local file cannot be created: no file;
//   - a status outside 200..299: no file (a file already at the local path
//     is deleted: an empty file would only be a leftover);
//   - a Content-Length above the size limit: no file, nothing written;
//   - the body breaks off (read error, fewer bytes than the announced
//     Content-Length, a write that fails), runs past the size limit, or the
//     download is cancelled: the local file is deleted, so a partial download
//     is never mistaken for a complete one.
// Only a complete body returns true, with the file holding it byte for byte.
// The one break that cannot be seen from here is a chunked body that breaks
// off where WinInet takes the close for its end (as Wine's does): whoever
// runs a download must not trust its bytes on this alone (the update worker
// verifies the executable's signature).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "update/update_rules.h"

// The user-agent the downloads send: the executable's file name without its
// directory and its last extension ("C:\games\My Game.exe" gives "My Game").
std::string ApplicationName();

class HttpDownloader {
 public:
  // url: an http or https URL (BuildServerUrl); redirects are followed by
  // JudgeRedirect, a refused one fails the download with no file. localPath: bytes in the system code
  // page, shorter than MAX_PATH; a longer one makes Download fail at once.
  void SetTarget(const std::string& url, const std::string& localPath);
  // The most bytes the body may have (update_rules.h); the executable's
  // bound unless set.
  void SetSizeLimit(uint64_t maxBytes) { m_sizeLimit = maxBytes; }
  // Looked at between reads: once it is true the download fails. It must
  // outlive the download.
  void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
  // Connect and receive time limits in milliseconds (sending takes the
  // receive limit too); kConnectTimeoutMs and kReceiveTimeoutMs unless set.
  void SetTimeouts(uint32_t connectMs, uint32_t receiveMs) {
    m_connectTimeoutMs = connectMs;
    m_receiveTimeoutMs = receiveMs;
  }

  // Blocks until the transfer ends. Each call opens and closes its own
  // internet session, so a downloader holds no handle between calls.
  bool Download() const;

 private:
  std::string m_url;
  std::string m_localPath;
  uint64_t m_sizeLimit = kMaxExecutableDownloadBytes;
  const std::atomic<bool>* m_cancel = nullptr;
  uint32_t m_connectTimeoutMs = kConnectTimeoutMs;
  uint32_t m_receiveTimeoutMs = kReceiveTimeoutMs;
};
