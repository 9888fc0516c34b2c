#include "http_get.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "update/update_rules.h"

namespace {

// Owns one descriptor, with -1 for none. Pass it on by swapping fd, as HttpGet does: a copied
// struct would close the same descriptor twice.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

bool SplitUrl(const std::string& url, std::string& host, std::string& port, std::string& path) {
  static const char kScheme[] = "http://";
  if (url.size() < 7) return false;
  for (size_t i = 0; i < 7; ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != kScheme[i]) return false;
  const size_t slash = url.find('/', 7);
  const std::string authority = url.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
  path = slash == std::string::npos ? "/" : url.substr(slash);
  const size_t colon = authority.rfind(':');
  // Without a colon, colon is npos and substr takes the whole authority as the host.
  host = authority.substr(0, colon);
  port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
  return !host.empty() && !port.empty();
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

// Status and Content-Length (-1: none) from the header block.
bool ParseHead(const std::string& head, int& status, int64_t& contentLength) {
  if (head.compare(0, 5, "HTTP/") != 0) return false;
  const size_t space = head.find(' ');
  if (space == std::string::npos) return false;
  // For "HTTP/1.1 200 OK" atoi starts behind the first space and stops after 200. Text without a
  // number gives 0, which the final test refuses.
  status = std::atoi(head.c_str() + space + 1);
  contentLength = -1;
  // Every step lands on the line after a CR LF, so the status line is never taken for a header. If
  // Content-Length is repeated, the last one counts.
  for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    static const char kName[] = "content-length:";
    std::string name = head.substr(at + 2, sizeof(kName) - 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == kName) contentLength = std::atoll(head.c_str() + at + 2 + sizeof(kName) - 1);
  }
  return status > 0;
}

}  // namespace

bool HttpGet(const std::string& url, uint64_t limit, HttpGetResult& result) {
  result = HttpGetResult{};
  std::string host, port, path;
  if (!SplitUrl(url, host, port, path)) {
    result.problem = "not an http:// URL: " + url;
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    result.problem = host + ": " + gai_strerror(rc);
    return false;
  }
  Socket s;
  for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
    // A fresh Socket per address closes a failed attempt at the end of the round; the swap moves a
    // connected descriptor out to s.
    Socket attempt;
    if (ConnectWithin(ai, attempt, result.problem)) {
      std::swap(s.fd, attempt.fd);
      break;
    }
  }
  freeaddrinfo(found);
  if (s.fd < 0) {
    result.problem = "cannot connect to " + host + ":" + port + ": " + result.problem;
    return false;
  }
  // With HTTP/1.0 and Connection: close, the end of the connection marks the end of the body,
  // which the receive loop relies on.
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + ":" + port +
                              "\r\nUser-Agent: launcher-pack update-check\r\nConnection: close\r\n\r\n";
  for (size_t sent = 0; sent < request.size();) {
    // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      result.problem = "sending the request failed";
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  // The header block, then the body up to one byte past the limit.
  std::string received;
  size_t headEnd = std::string::npos;
  int64_t contentLength = -1;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::recv(s.fd, buffer, sizeof(buffer), 0);
    if (n < 0) {
      result.problem = errno == EAGAIN || errno == EWOULDBLOCK
                           ? "no answer within " + std::to_string(kReceiveTimeoutMs / 1000) + " s"
                           : std::string(std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    if (headEnd == std::string::npos) {
      received.append(buffer, static_cast<size_t>(n));
      // The whole text so far is searched, so a blank line split between two receives is still
      // found.
      headEnd = received.find("\r\n\r\n");
      if (headEnd == std::string::npos) {
        if (received.size() > 64 * 1024) break;
        continue;
      }
      if (!ParseHead(received.substr(0, headEnd), result.status, contentLength)) break;
      result.reached = true;
      result.body.assign(received.begin() + static_cast<std::ptrdiff_t>(headEnd + 4), received.end());
    } else {
      result.body.insert(result.body.end(), buffer, buffer + n);
    }
    if (result.body.size() > limit) {
      result.problem = "longer than the client's limit of " + std::to_string(limit) + " bytes";
      return false;
    }
  }
  if (!result.reached) {
    result.problem = "the answer is not HTTP";
    return false;
  }
  if (result.status < 200 || result.status > 299) {
    result.problem = "HTTP status " + std::to_string(result.status);
    return false;
  }
  // A dropped connection can look like a normal end, so the announced length is compared when
  // there is one.
  if (contentLength >= 0 && static_cast<uint64_t>(contentLength) != result.body.size()) {
    result.problem = "the body broke off (" + std::to_string(result.body.size()) + " of " +
                     std::to_string(contentLength) + " bytes)";
    return false;
  }
  return true;
}
