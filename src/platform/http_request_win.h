// One HTTP GET over WinInet, shared by the update downloads and the
// external-address lookup: the URL is cracked, a session, a connection and
// the request are opened, the time limits are put on each of the three
// handles and the request is sent; the caller then reads the status, the
// announced length and the body at its own pace and with its own rules
// (what counts as success, how much may come, what to do with the bytes).
//
// The request is made in steps rather than with InternetOpenUrl so that the
// limits sit on the request itself before anything is sent: Windows lets a
// request inherit them from its session, but Wine's WinInet honours only
// those of the request and connection handles (a server that never answered
// held an InternetOpenUrl request for good there). WinInet follows
// redirects itself unless the caller's flags say INTERNET_FLAG_NO_AUTO_REDIRECT;
// then RedirectTarget gives the next URL. An https URL (when allowed) is
// sent with INTERNET_FLAG_SECURE and no flag that would loosen WinInet's
// certificate checks: a certificate the system does not trust, or one for
// another name, fails Send.
#pragma once

#include <windows.h>

#include <wininet.h>

#include <cstdint>
#include <string>

#include "platform/unique_win.h"

struct HttpRequestOptions {
  std::string agent;         // the user-agent text
  uint32_t connectMs = 0;    // connect limit
  uint32_t receiveMs = 0;    // send and each receive
  DWORD connectRetries = 0;  // 0: WinInet's own count
  DWORD flags = 0;           // HttpOpenRequest flags (cache, connection reuse)
  bool allowHttps = false;   // https URLs too (INTERNET_FLAG_SECURE added)
};

class HttpRequest {
 public:
  HttpRequest() = default;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Sends a GET of url. False when the URL is not an http (or, if allowed,
  // https) URL with a host, or any handle cannot be opened, or the request
  // cannot be sent; nothing is then left open.
  bool Send(const std::string& url, const HttpRequestOptions& options);

  // The status code and the Content-Length, each false when absent or not a
  // plain decimal number. Only after a successful Send.
  bool Status(unsigned long long& status) const;
  bool ContentLength(unsigned long long& length) const;
  // The Location of a redirect answer made absolute against base (the URL
  // sent). False when there is none.
  bool RedirectTarget(const std::string& base, std::string& target) const;

  // Up to `want` bytes of the body; `read` 0 at its end. False on a read
  // error (the body broke off).
  bool Read(void* buffer, DWORD want, DWORD& read);

  // WinInet's error of the last Send that failed (ERROR_INTERNET_*), 0
  // after one that succeeded.
  DWORD LastError() const { return m_error; }

 private:
  bool Failed();  // keeps GetLastError() in m_error; false

  DWORD m_error = 0;
  // Declared in the order of opening, so they close request first, session
  // last.
  unique_hinternet m_session;
  unique_hinternet m_connection;
  unique_hinternet m_request;
};
