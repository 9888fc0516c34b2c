// A small HTTP/1.1 server of the tests' own, on 127.0.0.1 only, at a port the
// system picks. It answers one request per connection (always with
// "Connection: close"), one connection at a time, on a thread of its own,
// and can break a body off in the ways a real network does, so that the
// downloader's handling of each can be observed. It records every request.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpReply {
  enum class Delivery {
    Whole,       // Content-Length, the whole body, then an orderly close
    CutClose,    // Content-Length, half the body, then an orderly close
    CutReset,    // Content-Length, half the body, then a reset
    Chunked,     // chunked, in pieces of 4000 bytes, complete
    ChunkedCut,  // chunked; the second chunk breaks off, then an orderly close
  };
  HttpReply() = default;
  HttpReply(int status_, std::string body_, Delivery delivery_ = Delivery::Whole)
      : status(status_), body(std::move(body_)), delivery(delivery_) {}

  int status = 200;
  std::string body;
  Delivery delivery = Delivery::Whole;
  std::string location;  // sent as Location when not empty (redirects)
  // With Whole: the Content-Length sent instead of the body's, which then
  // follows as it is (a server announcing more than it sends, e.g. a body far
  // too large to be worth sending in a test).
  std::optional<uint64_t> announcedLength;
};

struct HttpRequestRecord {
  std::string method;
  std::string path;
  std::string headers;  // the header lines as received, CR LF separated

  // The value of a header (name compared without regard to case), or "".
  std::string Header(const std::string& name) const;
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Binds 127.0.0.1 at port 0 and starts serving.
  bool Start();
  uint16_t Port() const { return m_port; }
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  // Replies to a GET of exactly `path`; other paths get `Others` (a 404 with
  // a short body unless set).
  void Serve(const std::string& path, const HttpReply& reply);
  void ServeOthers(const HttpReply& reply);

  // Requests of `path` are taken in and recorded but not answered until
  // Release(path) (or the server stops): a server that is slow to answer.
  // Other requests wait behind a held one (one connection at a time).
  void Hold(const std::string& path);
  void Release(const std::string& path);

  std::vector<HttpRequestRecord> Requests() const;

 private:
  void Loop();
  void Answer(SOCKET connection);
  HttpReply ReplyFor(const std::string& path) const;

  bool m_wsaStarted = false;
  SOCKET m_listener = INVALID_SOCKET;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_mutex;  // guards the routes, the holds and the request log
  std::condition_variable m_released;
  std::set<std::string> m_held;
  std::map<std::string, HttpReply> m_routes;
  HttpReply m_others;
  std::vector<HttpRequestRecord> m_requests;
};

// A loopback port on which nothing listens: bound once by the system's
// choice, then closed again.
uint16_t UnusedLoopbackPort();
