#include "http_get.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "update/http_rules.h"

namespace {

// Records a failure in both terms; always false.
bool Fail(HttpGetResult& result, FetchError error, std::string problem) {
  result.failure.error = error;
  result.failure.detail = problem;
  result.problem = std::move(problem);
  return false;
}

// Owns one descriptor, with -1 for none. Pass it on by swapping fd, as HttpGet does: a copied
// struct would close the same descriptor twice.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// One connection, with TLS over it for https.
struct Connection {
  Socket socket;
  SSL_CTX* context = nullptr;
  SSL* tls = nullptr;
  ~Connection() {
    if (tls) {
      SSL_shutdown(tls);
      SSL_free(tls);
    }
    if (context) SSL_CTX_free(context);
  }
};

struct UrlParts {
  bool https = false;
  std::string host, port, path;
};

bool StartsWithNoCase(const std::string& text, const char* lowerPrefix) {
  const size_t length = std::strlen(lowerPrefix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))) != lowerPrefix[i]) return false;
  return true;
}

bool SplitUrl(const std::string& url, UrlParts& parts) {
  parts.https = StartsWithNoCase(url, "https://");
  if (!parts.https && !StartsWithNoCase(url, "http://")) return false;
  const size_t begin = parts.https ? 8 : 7;
  const size_t slash = url.find('/', begin);
  const std::string authority =
      url.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
  parts.path = slash == std::string::npos ? "/" : url.substr(slash);
  const size_t colon = authority.rfind(':');
  parts.host = authority.substr(0, colon);
  parts.port = colon == std::string::npos ? (parts.https ? "443" : "80") : authority.substr(colon + 1);
  return !parts.host.empty() && !parts.port.empty();
}

// A redirect's Location made absolute against the URL that gave it.
std::string ResolveLocation(const UrlParts& from, const std::string& location) {
  if (StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://")) return location;
  const std::string scheme = from.https ? "https:" : "http:";
  if (location.compare(0, 2, "//") == 0) return scheme + location;
  const std::string origin = scheme + "//" + from.host + ":" + from.port;
  if (!location.empty() && location[0] == '/') return origin + location;
  if (location.find(':') != std::string::npos) return location;  // another scheme
  return origin + from.path.substr(0, from.path.rfind('/') + 1) + location;
}

void SetTimeout(int fd, int option, uint32_t ms) {
  timeval tv{};
  // tv_usec must stay below one million, so whole seconds go into tv_sec: 1500 ms becomes 1 s and
  // 500000 us.
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof(tv));
}

// Non-blocking connect so that the client's connect limit applies rather
// than the system's (minutes).
bool ConnectWithin(const addrinfo* ai, Socket& s, std::string& problem) {
  s.fd = ::socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
  if (s.fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  const int flags = fcntl(s.fd, F_GETFL, 0);
  fcntl(s.fd, F_SETFL, flags | O_NONBLOCK);
  if (::connect(s.fd, ai->ai_addr, ai->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      problem = std::strerror(errno);
      return false;
    }
    pollfd p{s.fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(kConnectTimeoutMs)) != 1) {
      problem = "no answer within " + std::to_string(kConnectTimeoutMs / 1000) + " s";
      return false;
    }
    // poll only tells that the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof(error);
    getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
      problem = std::strerror(error);
      return false;
    }
  }
  // Blocking mode has to return before the transfer: on a non-blocking socket recv would fail at
  // once with EAGAIN instead of waiting for the time limit.
  fcntl(s.fd, F_SETFL, flags);
  SetTimeout(s.fd, SO_SNDTIMEO, kSendTimeoutMs);
  SetTimeout(s.fd, SO_RCVTIMEO, kReceiveTimeoutMs);
  return true;
}

// The value of a header line that starts with lowerName (with its colon).
bool HeaderValue(const std::string& head, size_t lineStart, const char* lowerName, std::string& value) {
  const size_t end = head.find("\r\n", lineStart);
  const std::string line =
      head.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart);
  if (!StartsWithNoCase(line, lowerName)) return false;
  const size_t begin = line.find_first_not_of(" \t", std::strlen(lowerName));
  value = begin == std::string::npos ? std::string() : line.substr(begin);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  return true;
}

// Status, Content-Length (-1: none) and Location from the header block.
bool ParseHead(const std::string& head, int& status, int64_t& contentLength, std::string& location) {
  if (head.compare(0, 5, "HTTP/") != 0) return false;
  const size_t space = head.find(' ');
  if (space == std::string::npos) return false;
  status = std::atoi(head.c_str() + space + 1);
  contentLength = -1;
  location.clear();
  for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    std::string value;
    if (HeaderValue(head, at + 2, "content-length:", value)) contentLength = std::atoll(value.c_str());
    if (HeaderValue(head, at + 2, "location:", value)) location = value;
  }
  return status > 0;
}

std::string OpenSslProblem() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "the connection closed";
  char text[256];
  ERR_error_string_n(code, text, sizeof(text));
  return text;
}

// TLS over the connected socket, validated as the client validates: the
// system's trust store (OpenSSL's default paths, which SSL_CERT_FILE can
// point elsewhere) and the URL's host name. verify false: only to learn
// whether the server speaks TLS at all, nothing is sent.
bool StartTls(Connection& c, const std::string& host, bool verify, HttpGetResult& result) {
  // OpenSSL writes with write(): a server that hangs up must give an error
  // here, not end the tool with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  c.context = SSL_CTX_new(TLS_client_method());
  if (!c.context) {
    return Fail(result, FetchError::NoConnection, "TLS is not available: " + OpenSslProblem());
  }
  SSL_CTX_set_verify(c.context, verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
  // A close without TLS's close notice ends the body as a plain socket's
  // close does; the Content-Length check still catches a short body.
  SSL_CTX_set_options(c.context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (verify) SSL_CTX_set_default_verify_paths(c.context);
  c.tls = SSL_new(c.context);
  if (!c.tls || !SSL_set_fd(c.tls, c.socket.fd)) {
    return Fail(result, FetchError::NoConnection, "TLS is not available: " + OpenSslProblem());
  }
  SSL_set_tlsext_host_name(c.tls, host.c_str());
  if (verify) SSL_set1_host(c.tls, host.c_str());
  if (SSL_connect(c.tls) == 1) return true;
  const long verdict = SSL_get_verify_result(c.tls);
  if (verify && verdict != X509_V_OK) {
    result.certificateRefused = true;
    Fail(result, FetchError::Certificate,
         "the server's certificate for " + host + " was refused (" + X509_verify_cert_error_string(verdict) +
             "): the client accepts only certificates the system trusts, for the name it asks for");
  } else {
    // An alert in answer to the hello is TLS all the same (a server that
    // wants a name it was not given, or other versions): only the
    // handshake failed.
    const unsigned long code = ERR_peek_error();
    if (ERR_GET_LIB(code) == ERR_LIB_SSL && ERR_GET_REASON(code) >= SSL_AD_REASON_OFFSET)
      result.speaksTls = true;
    Fail(result, FetchError::NotHttp, "no TLS on this port (" + OpenSslProblem() + ")");
  }
  ERR_clear_error();
  return false;
}

bool SendAll(Connection& c, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    const size_t left = data.size() - sent;
    const ssize_t n = c.tls ? SSL_write(c.tls, data.data() + sent, static_cast<int>(left))
                            : ::send(c.socket.fd, data.data() + sent, left, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Bytes read, 0 at the end, -1 on an error (errno set for a plain socket).
ssize_t Receive(Connection& c, char* buffer, size_t size) {
  if (!c.tls) return ::recv(c.socket.fd, buffer, size, 0);
  const int n = SSL_read(c.tls, buffer, static_cast<int>(size));
  if (n > 0) return n;
  const int error = SSL_get_error(c.tls, n);
  if (error == SSL_ERROR_ZERO_RETURN) return 0;
  if (error != SSL_ERROR_SYSCALL) errno = EPROTO;
  ERR_clear_error();
  return -1;
}

bool Connect(const UrlParts& url, Connection& c, HttpGetResult& result) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &found); rc != 0) {
    return Fail(result, FetchError::NoConnection, url.host + ": " + gai_strerror(rc));
  }
  for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
    Socket attempt;
    if (ConnectWithin(ai, attempt, result.problem)) {
      std::swap(c.socket.fd, attempt.fd);
      break;
    }
  }
  freeaddrinfo(found);
  if (c.socket.fd < 0) {
    const bool timedOut = result.problem.rfind("no answer within", 0) == 0;
    return Fail(result, timedOut ? FetchError::TimedOut : FetchError::NoConnection,
                "cannot connect to " + url.host + ":" + url.port + ": " + result.problem);
  }
  return true;
}

// Whether the server at url's host and port answers a TLS handshake.
bool SpeaksTls(const UrlParts& url) {
  Connection c;
  HttpGetResult probe;
  if (!Connect(url, c, probe)) return false;
  return StartTls(c, url.host, false, probe) || probe.speaksTls;
}

// A TLS record's header (RFC 8446, 5.1): an alert (21) or a handshake (22),
// then the legacy version 3.x. A TLS server that answers a plain request
// at all answers with one of those.
bool LooksLikeTlsRecord(const std::string& received) {
  return received.size() >= 3 && (received[0] == 21 || received[0] == 22) && received[1] == 3 &&
         static_cast<unsigned char>(received[2]) <= 4;
}

// After an http request got no HTTP answer: when the server speaks TLS there
// (it closed, reset or answered in TLS records), says so; false otherwise.
bool NoteTls(const UrlParts& url, HttpGetResult& result, bool sawTlsRecord = false) {
  if (url.https || !(sawTlsRecord || SpeaksTls(url))) return false;
  result.speaksTls = true;
  result.failure.error = FetchError::NotHttp;
  result.failure.detail = "the server speaks TLS";
  result.problem = "the server at " + url.host + ":" + url.port +
                   " speaks TLS (https), but this build asks it in plain http, so a client gets no "
                   "answer it can read; write server=https://" +
                   url.host + " (builds already with players keep asking in plain http)";
  return true;
}

// One request, no redirect followed: the answer in result (reached, status,
// body), the Location of a redirect in location.
bool GetOnce(const UrlParts& url, uint64_t limit, const std::string& agent, HttpGetResult& result,
             std::string& location) {
  Connection c;
  if (!Connect(url, c, result)) return false;
  if (url.https && !StartTls(c, url.host, true, result)) return false;
  const std::string request = "GET " + url.path + " HTTP/1.0\r\nHost: " + url.host + ":" + url.port +
                              "\r\nUser-Agent: " + agent + "\r\nConnection: close\r\n\r\n";
  if (!SendAll(c, request)) {
    return Fail(result, FetchError::NoConnection, "sending the request failed");
  }
  // The header block, then the body up to one byte past the limit.
  std::string received;
  size_t headEnd = std::string::npos;
  int64_t contentLength = -1;
  char buffer[16384];
  for (;;) {
    const ssize_t n = Receive(c, buffer, sizeof(buffer));
    if (n < 0) {
      const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
      Fail(result,
           timedOut         ? FetchError::TimedOut
           : result.reached ? FetchError::BrokeOff
                            : FetchError::NoConnection,
           timedOut ? "no answer within " + std::to_string(kReceiveTimeoutMs / 1000) + " s"
                    : std::string(std::strerror(errno)));
      // A TLS server may reset a connection that began with plain text.
      if (!timedOut && !result.reached) NoteTls(url, result);
      return false;
    }
    if (n == 0) break;
    if (headEnd == std::string::npos) {
      received.append(buffer, static_cast<size_t>(n));
      headEnd = received.find("\r\n\r\n");
      if (headEnd == std::string::npos) {
        if (received.size() > 64 * 1024 || LooksLikeTlsRecord(received)) break;
        continue;
      }
      if (!ParseHead(received.substr(0, headEnd), result.status, contentLength, location)) break;
      result.reached = true;
      result.body.assign(received.begin() + static_cast<std::ptrdiff_t>(headEnd + 4), received.end());
    } else {
      result.body.insert(result.body.end(), buffer, buffer + n);
    }
    if (result.body.size() > limit) {
      return Fail(result, FetchError::TooLarge,
                  "longer than the client's limit of " + std::to_string(limit) + " bytes");
    }
  }
  if (!result.reached) {
    if (!NoteTls(url, result, LooksLikeTlsRecord(received)))
      Fail(result, FetchError::NotHttp, "the answer is not HTTP");
    return false;
  }
  if (IsRedirectStatus(static_cast<unsigned long long>(result.status))) return true;
  if (result.status < 200 || result.status > 299) {
    result.failure.status = static_cast<unsigned long long>(result.status);
    return Fail(result, FetchError::Status, "HTTP status " + std::to_string(result.status));
  }
  if (contentLength >= 0 && static_cast<uint64_t>(contentLength) != result.body.size()) {
    return Fail(result, FetchError::BrokeOff,
                "the body broke off (" + std::to_string(result.body.size()) + " of " +
                    std::to_string(contentLength) + " bytes)");
  }
  return true;
}

}  // namespace

bool HttpGet(const std::string& url, uint64_t limit, const std::string& agent, HttpGetResult& result) {
  std::string current = url;
  for (int hop = 0;; ++hop) {
    result = HttpGetResult{};
    UrlParts parts;
    if (!SplitUrl(current, parts)) {
      return Fail(result, FetchError::NotWebUrl, "not an http:// or https:// URL: " + current);
    }
    std::string location;
    if (!GetOnce(parts, limit, agent, result, location)) return false;
    if (!IsRedirectStatus(static_cast<unsigned long long>(result.status))) return true;
    // Redirects are judged as the client judges them (JudgeRedirect).
    if (location.empty()) {
      return Fail(result, FetchError::Redirect,
                  "HTTP status " + std::to_string(result.status) + " without a Location");
    }
    if (hop == kMaxRedirects) {
      return Fail(
          result, FetchError::Redirect,
          "more than " + std::to_string(kMaxRedirects) + " redirects, which the client does not follow");
    }
    const std::string next = ResolveLocation(parts, location);
    switch (JudgeRedirect(current, next)) {
      case RedirectVerdict::Follow:
        break;
      case RedirectVerdict::Downgrade:
        return Fail(result, FetchError::Redirect,
                    "redirected from https down to http (" + next + "), which the client refuses");
      case RedirectVerdict::NotWeb:
        return Fail(result, FetchError::Redirect,
                    "redirected to " + next + ", which the client does not follow");
    }
    current = next;
  }
}
