// FetchToFile over the shared WinInet request (platform/http_request_win.h),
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
#include "update/http_transfer.h"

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

// WinInet's error numbers in the terms every platform reports.
FetchError ErrorOf(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return FetchError::NotWebUrl;
    case ERROR_INTERNET_TIMEOUT:
      return FetchError::TimedOut;
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_INVALID_CERT:
      return FetchError::Certificate;
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return FetchError::NotHttp;
    // Connected, then cut off (Wine's WinInet reports a receive that timed
    // out as 12030 too).
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      return FetchError::BrokeOff;
    default:
      return FetchError::NoConnection;
  }
}

// The outcome, for a caller that asked; always false.
bool Fail(FetchFailure* why, FetchError error, unsigned long long status = 0, std::string detail = {}) {
  if (why) {
    why->error = error;
    why->status = status;
    why->detail = std::move(detail);
  }
  return false;
}

bool SendFailed(const HttpRequest& request, FetchFailure* why) {
  const DWORD code = request.LastError();
  return Fail(why, ErrorOf(code), 0, "WinInet error " + std::to_string(code));
}

// Closes the local file, then removes it: a download that breaks off must
// not leave something that looks like a result.
bool Discard(unique_hfile& file, const std::string& path, FetchFailure* why, FetchError error) {
  file.reset();
  ::DeleteFileA(path.c_str());
  return Fail(why, error);
}

// Sends the GET and follows redirects by our rule; on true, request holds
// the final answer and status its status.
bool SendFollowingRedirects(const HttpFetch& fetch, HttpRequest& request, unsigned long long& status,
                            FetchFailure* why) {
  HttpRequestOptions options;
  options.agent = fetch.agent;
  options.connectMs = fetch.connectMs;
  options.receiveMs = fetch.receiveMs;
  options.flags = kOpenUrlFlags | INTERNET_FLAG_NO_AUTO_REDIRECT;
  options.allowHttps = true;
  std::string url = fetch.url;
  for (int hop = 0;; ++hop) {
    if (!request.Send(url, options)) return SendFailed(request, why);
    if (!request.Status(status)) return Fail(why, FetchError::NotHttp, 0, "no status");
    if (!IsRedirectStatus(status)) return true;
    std::string next;
    if (hop == kMaxRedirects)
      return Fail(why, FetchError::Redirect, 0, "more than " + std::to_string(kMaxRedirects));
    if (!request.RedirectTarget(url, next)) return Fail(why, FetchError::Redirect, 0, "no Location");
    if (JudgeRedirect(url, next) != RedirectVerdict::Follow) return Fail(why, FetchError::Redirect, 0, next);
    url = std::move(next);
  }
}

bool Cancelled(const HttpFetch& fetch) { return fetch.cancel && fetch.cancel->IsCancelled(); }

}  // namespace

HttpCancel::HttpCancel() = default;
HttpCancel::~HttpCancel() = default;
void HttpCancel::Cancel() { m_cancelled = true; }

std::string ApplicationName() { return HttpUserAgent(ExecutablePath(), &IsSystemLeadByte); }

bool FetchToFile(const HttpFetch& fetch, FetchFailure* why) {
  if (fetch.localPath.empty() || fetch.localPath.size() + 1 > kMaxPathBytes)
    return Fail(why, FetchError::LocalFile, 0, "no usable local path");
  const char* const localPath = fetch.localPath.c_str();

  HttpRequest request;
  unsigned long long status = 0;
  if (!SendFollowingRedirects(fetch, request, status, why)) {
    ::DeleteFileA(localPath);
    return false;
  }
  // Decided before the file is made: an error status or a body announced
  // above the limit leaves nothing behind, not even an older file.
  unsigned long long announced = 0;
  const bool hasLength = request.ContentLength(announced);
  if (status < 200 || status >= 300 || (hasLength && announced > fetch.maxBytes)) {
    ::DeleteFileA(localPath);
    return status < 200 || status >= 300
               ? Fail(why, FetchError::Status, status)
               : Fail(why, FetchError::TooLarge, 0, std::to_string(announced) + " bytes");
  }

  unique_hfile file(::CreateFileA(localPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return Fail(why, FetchError::LocalFile, 0, "error " + std::to_string(::GetLastError()));

  // On the heap: the update worker's stack need not hold a block.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kDownloadBlockBytes]);
  if (!buffer) return Discard(file, fetch.localPath, why, FetchError::LocalFile);
  unsigned long long received = 0;
  for (;;) {
    const DWORD want = NextReadSize(received, fetch.maxBytes);
    if (want == 0) return Discard(file, fetch.localPath, why, FetchError::TooLarge);
    if (Cancelled(fetch)) return Discard(file, fetch.localPath, why, FetchError::Cancelled);
    DWORD read = 0;
    if (!request.Read(buffer.get(), want, read))
      return Discard(file, fetch.localPath, why, FetchError::BrokeOff);
    if (read == 0) break;
    DWORD written = 0;
    if (!::WriteFile(file.get(), buffer.get(), read, &written, nullptr) || written != read)
      return Discard(file, fetch.localPath, why, FetchError::LocalFile);
    received += read;
  }
  if (received > fetch.maxBytes) return Discard(file, fetch.localPath, why, FetchError::TooLarge);
  if (hasLength && announced != received) return Discard(file, fetch.localPath, why, FetchError::BrokeOff);
  // Closing flushes; a failure there is a failed write like any other.
  if (!::CloseHandle(file.release())) {
    ::DeleteFileA(localPath);
    return Fail(why, FetchError::LocalFile);
  }
  return true;
}
