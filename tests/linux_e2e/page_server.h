// A small HTTP/1.0 server on one loopback address for the pages of the
// Linux end-to-end tests. It serves fixed pages by path and records every
// request target (path and query, as the browser sent them), so a page can
// report what it saw by requesting a URL (new Image().src = "/got?...") and
// the test can wait for that request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PageServer {
 public:
  // address: a loopback address ("127.0.0.1", "127.0.0.2"); port 0 lets the
  // system choose.
  explicit PageServer(const std::string& address, int port = 0);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int Port() const { return m_port; }  // 0: could not listen
  std::string Origin() const { return "http://" + m_address + ":" + std::to_string(m_port); }

  // Content types follow the path's extension (.html, .css, .png, .bin as
  // application/octet-stream; text otherwise). Unknown paths answer 404.
  // headers: more header lines for this path, each ending in "\r\n".
  void Serve(const std::string& path, std::string body, std::string headers = {});
  // path answers 302 with this Location.
  void Redirect(const std::string& path, std::string location);

  std::vector<std::string> Requests() const;
  // Waits for a request whose target starts with prefix; its target.
  bool WaitForRequest(const std::string& prefix, std::string* target = nullptr, size_t occurrence = 1);
  size_t CountRequests(const std::string& prefix) const;

 private:
  void Run();
  void Answer(int client);

  std::string m_address;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<std::string, std::string> m_pages;
  std::map<std::string, std::string> m_headers;
  std::map<std::string, std::string> m_redirects;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

// %XX escapes decoded (the browser encodes what a page puts in a query).
std::string UrlDecode(const std::string& text);
