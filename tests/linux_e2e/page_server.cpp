/*
 * Answers browser requests one connection at a time on a thread of its own, while the test's
 * thread sets up pages and reads what was asked. The constructor starts that thread only once the
 * socket listens; Run then accepts each connection and Answer reads, records and replies to it.
 * Pages, redirects and the request log are shared between the two threads and guarded by m_lock.
 * Each logged request signals m_changed, which wakes a waiting WaitForRequest.
 */
#include "page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "x_session.h"

PageServer::PageServer(const std::string& address, int port) : m_address(address) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  const int yes = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t length = sizeof where;
  // A failure at any step returns with m_port still 0 and no thread started. getsockname writes
  // the bound address back into where, which turns a requested port 0 into the one the system
  // chose.
  if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&where), &length) != 0)
    return;
  m_port = ntohs(where.sin_port);
  m_thread = std::thread(&PageServer::Run, this);
}

PageServer::~PageServer() {
  // The order matters: Run polls and accepts on m_listen, so the socket is closed only after the
  // thread has ended.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) close(m_listen);
}

void PageServer::Serve(const std::string& path, std::string body, std::string headers) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_pages[path] = std::move(body);
  m_headers[path] = std::move(headers);
}

void PageServer::Redirect(const std::string& path, std::string location) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_redirects[path] = std::move(location);
}

std::vector<std::string> PageServer::Requests() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

size_t PageServer::CountRequests(const std::string& prefix) const {
  size_t n = 0;
  for (const std::string& r : Requests())
    if (r.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

bool PageServer::WaitForRequest(const std::string& prefix, std::string* target, size_t occurrence) {
  std::unique_lock<std::mutex> hold(m_lock);
  const auto found = [&] {
    size_t seen = 0;
    for (const std::string& r : m_requests) {
      // seen grows only on a matching prefix, so with occurrence 2 the first match is passed over
      // and the second returned.
      if (r.compare(0, prefix.size(), prefix) != 0 || ++seen < occurrence) continue;
      if (target) *target = r;
      return true;
    }
    return false;
  };
  // The log is searched before any waiting, so a request that came before the call counts too.
  return m_changed.wait_for(hold, kWaitLimit, found);
}

void PageServer::Run() {
  while (!m_stop) {
    // Wakes now and then to see the stop flag; nothing is timed by it.
    pollfd p{m_listen, POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) Answer(client);
  }
}

void PageServer::Answer(int client) {
  std::string request;
  char buffer[4096];
  ssize_t n;
  while (request.find("\r\n\r\n") == std::string::npos && (n = recv(client, buffer, sizeof buffer, 0)) > 0)
    request.append(buffer, static_cast<size_t>(n));
  // "GET /a?b HTTP/1.1" gives the target "/a?b" and below it the path "/a"; pages are looked up
  // without their query.
  const size_t start = request.find(' ') + 1;
  const std::string target = request.substr(start, request.find(' ', start) - start);
  const std::string path = target.substr(0, target.find('?'));
  std::string body = "not here";
  std::string headers;
  int status = 404;
  std::string location;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Logged before the lookup, so a report to a path nobody serves still counts, though it gets
    // 404.
    m_requests.push_back(target);
    const auto page = m_pages.find(path);
    const auto redirect = m_redirects.find(path);
    // A redirect wins over a page served at the same path.
    if (redirect != m_redirects.end()) {
      location = "Location: " + redirect->second + "\r\n";
      body.clear();
      status = 302;
    } else if (page != m_pages.end()) {
      body = page->second;
      headers = m_headers[path];
      status = 200;
    }
  }
  m_changed.notify_all();
  const auto endsWith = [&path](const char* suffix) {
    const std::string s(suffix);
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  const char* type = endsWith(".html")  ? "text/html; charset=utf-8"
                     : endsWith(".png") ? "image/png"
                     : endsWith(".css") ? "text/css"
                     : endsWith(".bin") ? "application/octet-stream"
                                        : "text/plain; charset=utf-8";
  const std::string answer = "HTTP/1.0 " + std::to_string(status) + " X\r\n" + location +
                             "Content-Type: " + type + "\r\nCache-Control: no-store\r\n" + headers +
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (size_t sent = 0; sent < answer.size();) {
    // send may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a connection the
    // browser has dropped into an error here instead of a SIGPIPE that would end the test process.
    n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(client);
}

std::string UrlDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the percent sign: "%20" becomes a space, while a
    // cut-off "%2" at the end is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}
