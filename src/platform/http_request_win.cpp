#include "platform/http_request_win.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr DWORD_PTR kContext = 1;

void SetLimit(HINTERNET handle, DWORD option, DWORD value) {
  // A limit WinInet does not take leaves its default; the request still runs.
  ::InternetSetOptionA(handle, option, &value, sizeof(value));
}

void ApplyLimits(HINTERNET handle, const HttpRequestOptions& options) {
  SetLimit(handle, INTERNET_OPTION_CONNECT_TIMEOUT, options.connectMs);
  SetLimit(handle, INTERNET_OPTION_SEND_TIMEOUT, options.receiveMs);
  SetLimit(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, options.receiveMs);
  if (options.connectRetries) SetLimit(handle, INTERNET_OPTION_CONNECT_RETRIES, options.connectRetries);
}

// The buffer keeps this to short header values. On trailing text the function returns false
// although value has already been written, so callers must test the result first.
bool QueryDecimalHeader(HINTERNET request, DWORD query, unsigned long long& value) {
  char text[80] = "";
  DWORD length = sizeof(text);
  if (!request || !::HttpQueryInfoA(request, query, text, &length, nullptr)) return false;
  // strtoull would also accept leading blanks and a sign, turning "-1" into a huge number, so the
  // first character must be a digit. The end check below then rejects "12abc".
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != nullptr && *end == '\0';
}

}  // namespace

bool HttpRequest::Send(const std::string& url, const HttpRequestOptions& options) {
  m_request.reset();
  m_connection.reset();
  m_session.reset();
  m_error = ERROR_INTERNET_INVALID_URL;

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
      host[0] == '\0') {
    return false;  // m_error says so already
  }
  DWORD flags = options.flags;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS && options.allowHttps) {
    flags |= INTERNET_FLAG_SECURE;
  } else if (parts.nScheme != INTERNET_SCHEME_HTTP) {
    m_error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    return false;
  }

  unique_hinternet session(
      ::InternetOpenA(options.agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return Failed();
  ApplyLimits(session.get(), options);
  unique_hinternet connection(::InternetConnectA(session.get(), host, parts.nPort, nullptr, nullptr,
                                                 INTERNET_SERVICE_HTTP, 0, kContext));
  if (!connection) return Failed();
  ApplyLimits(connection.get(), options);
  const std::string object = std::string(path[0] ? path : "/") + extra;
  unique_hinternet request(::HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr,
                                              nullptr, flags, kContext));
  if (!request) return Failed();
  ApplyLimits(request.get(), options);
  if (!::HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return Failed();

  m_session = std::move(session);
  m_connection = std::move(connection);
  m_request = std::move(request);
  m_error = 0;
  return true;
}

bool HttpRequest::Failed() {
  // Read while the failed call's error is the last one: the handles that
  // close on the way out may set another.
  m_error = ::GetLastError();
  return false;
}

bool HttpRequest::Status(unsigned long long& status) const {
  return QueryDecimalHeader(m_request.get(), HTTP_QUERY_STATUS_CODE, status);
}

bool HttpRequest::ContentLength(unsigned long long& length) const {
  return QueryDecimalHeader(m_request.get(), HTTP_QUERY_CONTENT_LENGTH, length);
}

bool HttpRequest::RedirectTarget(const std::string& base, std::string& target) const {
  if (!m_request) return false;
  std::string location(INTERNET_MAX_URL_LENGTH, '\0');
  DWORD length = static_cast<DWORD>(location.size());
  if (!::HttpQueryInfoA(m_request.get(), HTTP_QUERY_LOCATION, &location[0], &length, nullptr) || length == 0)
    return false;
  location.resize(length);
  std::string combined(INTERNET_MAX_URL_LENGTH, '\0');
  DWORD combinedLength = static_cast<DWORD>(combined.size());
  // ICU_NO_ENCODE: the URL stays as the server wrote it.
  if (!::InternetCombineUrlA(base.c_str(), location.c_str(), &combined[0], &combinedLength, ICU_NO_ENCODE))
    return false;
  combined.resize(combinedLength);
  target = std::move(combined);
  return true;
}

bool HttpRequest::Read(void* buffer, DWORD want, DWORD& read) {
  read = 0;
  return m_request && ::InternetReadFile(m_request.get(), buffer, want, &read);
}
