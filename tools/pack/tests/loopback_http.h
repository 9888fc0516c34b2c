#pragma once
// A small HTTP/1.0 server on 127.0.0.1 (a port the system picks) for the
// update-check tests: each path answers a fixed status and body; the
// connection closes after the answer, as HTTP/1.0 allows.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // 0 when no socket could be opened.
  int Port() const { return m_port; }
  // Set before the program under test runs; unknown paths answer 404.
  void Serve(const std::string& path, int status, std::string body);
  // From now on every connection gets these bytes in answer to its first
  // ones, whatever they were, and is closed; empty: HTTP again.
  void AnswerEverything(std::string bytes);

 private:
  void Run();
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;  // guards m_replies
  std::map<std::string, std::pair<int, std::string>> m_replies;
  std::string m_raw;
  std::thread m_thread;
};

// A loopback port that nothing listens on (bound, then released).
int UnusedLoopbackPort();
