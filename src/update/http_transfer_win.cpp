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
#include "update/http_transfer.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>

#include "platform/unique.h"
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
constexpr DWORD kReadPiece = 1023;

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
  unique_hinternet request(
      ::InternetOpenUrlA(session.get(), m_url.c_str(), nullptr, 0, kOpenUrlFlags, kContext));
  if (!request) {
    ::DeleteFileA(localPath);
    return false;
  }

  unsigned long long status = 0;
  if (!QueryDecimalHeader(request.get(), HTTP_QUERY_STATUS_CODE, status)) return false;

  unique_hfile file(::CreateFileA(localPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  // An error status leaves the empty file behind (the caller knows the rule).
  if (status < 200 || status >= 300) return false;

  unsigned long long received = 0;
  char buffer[kReadPiece];
  for (;;) {
    DWORD read = 0;
    if (!::InternetReadFile(request.get(), buffer, kReadPiece, &read)) {
      Discard(file, m_localPath);
      return false;
    }
    if (read == 0) break;
    DWORD written = 0;
    if (!::WriteFile(file.get(), buffer, read, &written, nullptr) || written != read) {
      Discard(file, m_localPath);
      return false;
    }
    received += read;
  }

  unsigned long long announced = 0;
  if (QueryDecimalHeader(request.get(), HTTP_QUERY_CONTENT_LENGTH, announced) && announced != received) {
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
