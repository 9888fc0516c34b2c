/*
 * Answers canned HTTP replies on loopback from one background thread, one connection at a time.
 * The constructor binds, listens and starts the thread; the test's thread then sets replies and
 * raw bytes, and the loop copies them out under the same mutex before it sends. The destructor
 * raises the stop flag, joins the thread, and closes the listening socket last.
 */
#include "loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tuple>

namespace {

// The port in the zeroed address stays 0, so the system picks a free one and getsockname reads it
// back. On failure port is left untouched.
int BindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  m_listen = BindLoopback(m_port);
  if (m_listen < 0 || ::listen(m_listen, 8) != 0) {
    // A port of 0 is how the caller learns of the failure. No thread runs then, and the destructor
    // still closes a socket that was bound.
    m_port = 0;
    return;
  }
  m_thread = std::thread(&LoopbackHttpServer::Run, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
  m_stop = true;
  // Joined before the close, because the loop polls m_listen until it ends. An idle loop sees the
  // flag within about 50 ms.
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
}

void LoopbackHttpServer::Serve(const std::string& path, int status, std::string body) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_replies[path] = {status, std::move(body)};
}

void LoopbackHttpServer::AnswerEverything(std::string bytes) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_raw = std::move(bytes);
}

void LoopbackHttpServer::Run() {
  while (!m_stop) {
    // Wakes now and then to see the stop flag; nothing is timed by it.
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    const int client = ::accept(m_listen, nullptr, nullptr);
    if (client < 0) continue;
    std::string request;
    char buffer[2048];
    ssize_t n;
    std::string raw;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Copied so that the lock is not held while a client is slow to read or write.
      raw = m_raw;
    }
    if (!raw.empty()) {
      // Whatever the first bytes were (a request, a TLS hello): the same
      // answer.
      if (::recv(client, buffer, sizeof(buffer), 0) > 0)
        (void)::send(client, raw.data(), raw.size(), MSG_NOSIGNAL);
      ::close(client);
      continue;
    }
    while (request.find("\r\n\r\n") == std::string::npos &&
           (n = ::recv(client, buffer, sizeof(buffer), 0)) > 0)
      request.append(buffer, static_cast<size_t>(n));
    // For "GET /game/version.txt HTTP/1.0" start is 4 and the next space is at 21, so the path is
    // the 17 characters between. Without a space, npos + 1 wraps to 0 and the whole text becomes
    // the path; an empty request looks up "".
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    int status = 404;
    std::string body = "not here";
    {
      std::lock_guard<std::mutex> hold(m_lock);
      const auto found = m_replies.find(path);
      if (found != m_replies.end()) std::tie(status, body) = found->second;
    }
    const std::string answer = "HTTP/1.0 " + std::to_string(status) +
                               " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // send may take just a part of a large body, such as a whole build, so the rest is offered
    // again from where it stopped.
    for (size_t sent = 0; sent < answer.size();) {
      n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(client);
  }
}

// The socket is bound but not put to listen, so a connection to the port is refused. Gives 0 when
// binding failed.
int UnusedLoopbackPort() {
  int port = 0;
  const int fd = BindLoopback(port);
  if (fd < 0) return 0;
  ::close(fd);
  return port;
}
