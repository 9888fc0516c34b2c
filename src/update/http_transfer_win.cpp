// HttpDownloader over the shared WinInet request (platform/http_request_win.h),
// which puts the time limits on the request itself. The request always goes
// to the server (INTERNET_FLAG_RELOAD), may reuse an open connection and is
// read as binary. http and https URLs are fetched, https with WinInet's own
// certificate validation (the system's trusted roots). Redirects are
// followed here, not by WinInet, so that each hop is judged by JudgeRedirect
// (a few hops, never from https down to http: WinInet's own rule for that
// depends on flags and on the Windows version).
//
// A connection that closes before the announced Content-Length has arrived
// does not always show up as a read error: WinInet may simply report the end
// of the body. The byte count is therefore checked against Content-Length
// after the last read (Wine's WinInet, for one, reports an orderly close in
// mid-body as the end). A chunked response has no length to count against;
// there only WinInet can notice a missing last chunk, and Wine's does not.
//
// Every download is bounded in size (the body is read at most one byte past
// the caller's limit) and in time (WinInet's connect, send and receive
// limits).
#include "update/http_transfer_win.h"

#include <windows.h>

#include <memory>
#include <new>
#include <utility>

#include "config/gbk_text.h"
#include "platform/executable.h"
#include "platform/http_request_win.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"
#include "update/update_rules.h"

namespace {

// INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT |
// INTERNET_FLAG_TRANSFER_BINARY.
constexpr DWORD kOpenUrlFlags = 0xA0000002;
static_assert(kOpenUrlFlags ==
                  (INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_TRANSFER_BINARY),
              "the flags of the update downloads");

// Closes the local file, then removes it: a download that breaks off must
// not leave something that looks like a result.
void Discard(unique_hfile& file, const std::string& path) {
  file.reset();
  ::DeleteFileA(path.c_str());
}

}  // namespace

std::string ApplicationName() { return ExecutableStem(ExecutableFileName(), &IsSystemLeadByte); }

void HttpDownloader::SetTarget(const std::string& url, const std::string& localPath) {
  m_url = url;
  m_localPath = localPath;
}

bool HttpDownloader::Download() const {
  if (m_localPath.empty() || m_localPath.size() + 1 > kMaxPathBytes) return false;
  const char* const localPath = m_localPath.c_str();

  HttpRequestOptions options;
  options.agent = ApplicationName();
  options.connectMs = m_connectTimeoutMs;
  options.receiveMs = m_receiveTimeoutMs;
  options.flags = kOpenUrlFlags | INTERNET_FLAG_NO_AUTO_REDIRECT;
  options.allowHttps = true;
  HttpRequest request;
  unsigned long long status = 0;
  std::string url = m_url;
  for (int hop = 0;; ++hop) {
    if (!request.Send(url, options)) {
      ::DeleteFileA(localPath);
      return false;
    }
    if (!request.Status(status)) return false;
    if (!IsRedirectStatus(status)) break;
    std::string next;
    if (hop == kMaxRedirects || !request.RedirectTarget(url, next) ||
        JudgeRedirect(url, next) != RedirectVerdict::Follow) {
      ::DeleteFileA(localPath);
      return false;
    }
    url = std::move(next);
  }
  // Decided before the file is made: an error status or a body announced
  // above the limit leaves nothing behind, not even an older file.
  unsigned long long announced = 0;
  const bool hasLength = request.ContentLength(announced);
  if (status < 200 || status >= 300 || (hasLength && announced > m_sizeLimit)) {
    ::DeleteFileA(localPath);
    return false;
  }

  unique_hfile file(::CreateFileA(localPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;

  // On the heap: the update worker's stack need not hold a block.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kDownloadBlockBytes]);
  if (!buffer) {
    Discard(file, m_localPath);
    return false;
  }
  unsigned long long received = 0;
  for (;;) {
    const DWORD want = NextReadSize(received, m_sizeLimit);
    if (want == 0 || (m_cancel && m_cancel->load())) {
      // Past the limit, or no longer wanted.
      Discard(file, m_localPath);
      return false;
    }
    DWORD read = 0;
    if (!request.Read(buffer.get(), want, read)) {
      Discard(file, m_localPath);
      return false;
    }
    if (read == 0) break;
    DWORD written = 0;
    if (!::WriteFile(file.get(), buffer.get(), read, &written, nullptr) || written != read) {
      Discard(file, m_localPath);
      return false;
    }
    received += read;
  }
  if (received > m_sizeLimit) {
    Discard(file, m_localPath);
    return false;
  }

  if (hasLength && announced != received) {
    Discard(file, m_localPath);
    return false;
  }
  // Closing flushes; a failure there is a failed write like any other.
  if (!::CloseHandle(file.release())) {
    ::DeleteFileA(localPath);
    return false;
  }
  return true;
}
