// HttpDownloader over WinInet. The request always goes to the server
// (INTERNET_FLAG_RELOAD), may reuse an open connection and is read as binary;
// WinInet follows redirects itself.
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
// limits). The request is made in steps (connection, request, send) rather
// than with InternetOpenUrl, so that the limits can be put on the request
// itself before anything is sent: Windows lets a request inherit them from
// its session, but Wine's WinInet only honours those of the request (a
// server that never answered held InternetOpenUrl for good there).
#include "update/http_transfer.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "platform/unique_win.h"
#include "update/dbcs_path.h"
#include "update/update_rules.h"

namespace {

// INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT |
// INTERNET_FLAG_TRANSFER_BINARY.
constexpr DWORD kOpenUrlFlags = 0xA0000002;
static_assert(kOpenUrlFlags ==
                  (INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_TRANSFER_BINARY),
              "the flags of the update downloads");
constexpr DWORD_PTR kContext = 1;

bool IsSystemLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

// The decimal text of a numeric header, or false when the header is absent
// or is not a plain decimal number.
bool QueryDecimalHeader(HINTERNET request, DWORD query, unsigned long long& value) {
  char text[80] = "";
  DWORD length = sizeof(text);
  if (!::HttpQueryInfoA(request, query, text, &length, nullptr)) return false;
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != nullptr && *end == '\0';
}

// Closes the local file, then removes it: a download that breaks off must
// not leave something that looks like a result.
void Discard(unique_hfile& file, const std::string& path) {
  file.reset();
  ::DeleteFileA(path.c_str());
}

void SetTimeout(HINTERNET handle, DWORD option, uint32_t milliseconds) {
  DWORD value = milliseconds;
  // A limit WinInet does not take leaves its default; the download still runs.
  ::InternetSetOptionA(handle, option, &value, sizeof(value));
}

void ApplyTimeouts(HINTERNET handle, uint32_t connectMs, uint32_t receiveMs) {
  SetTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, connectMs);
  SetTimeout(handle, INTERNET_OPTION_SEND_TIMEOUT, receiveMs);
  SetTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
}

// GET of an http URL, as InternetOpenUrl would make it (redirects followed
// by WinInet), with the time limits on the request. Null when the URL is
// not one, or the request cannot be made or sent; `connection` receives the
// connection handle, which must outlive the request.
HINTERNET OpenRequest(HINTERNET session, const std::string& url, uint32_t connectMs, uint32_t receiveMs,
                      unique_hinternet& connection) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof(parts);
  char host[INTERNET_MAX_HOST_NAME_LENGTH] = "";
  char path[INTERNET_MAX_PATH_LENGTH] = "";
  char extra[INTERNET_MAX_PATH_LENGTH] = "";
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof(host);
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof(path);
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = sizeof(extra);
  if (url.empty() || !::InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      parts.nScheme != INTERNET_SCHEME_HTTP || host[0] == '\0') {
    return nullptr;
  }
  connection.reset(::InternetConnectA(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0,
                                      kContext));
  if (!connection) return nullptr;
  const std::string object = std::string(path[0] ? path : "/") + extra;
  unique_hinternet request(::HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, nullptr,
                                              kOpenUrlFlags, kContext));
  if (!request) return nullptr;
  ApplyTimeouts(request.get(), connectMs, receiveMs);
  if (!::HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return nullptr;
  return request.release();
}

}  // namespace

std::string ApplicationName() {
  char path[MAX_PATH] = "";
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string name = PathFileName(std::string(path, length), &IsSystemLeadByte);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

void HttpDownloader::SetTarget(const std::string& url, const std::string& localPath) {
  m_url = url;
  m_localPath = localPath;
}

bool HttpDownloader::Download() const {
  if (m_localPath.empty() || m_localPath.size() + 1 > kMaxPathBytes) return false;
  const char* const localPath = m_localPath.c_str();

  // Declared before the request, so the request handle is closed first.
  unique_hinternet session(
      ::InternetOpenA(ApplicationName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    ::DeleteFileA(localPath);
    return false;
  }
  ApplyTimeouts(session.get(), m_connectTimeoutMs, m_receiveTimeoutMs);
  // Declared in the order of closing: request, connection, session.
  unique_hinternet connection;
  unique_hinternet request(OpenRequest(session.get(), m_url, m_connectTimeoutMs, m_receiveTimeoutMs, connection));
  if (!request) {
    ::DeleteFileA(localPath);
    return false;
  }

  unsigned long long status = 0;
  if (!QueryDecimalHeader(request.get(), HTTP_QUERY_STATUS_CODE, status)) return false;
  // Decided before the file is made: an error status or a body announced
  // above the limit leaves nothing behind, not even an older file.
  unsigned long long announced = 0;
  const bool hasLength = QueryDecimalHeader(request.get(), HTTP_QUERY_CONTENT_LENGTH, announced);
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
    if (!::InternetReadFile(request.get(), buffer.get(), want, &read)) {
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
