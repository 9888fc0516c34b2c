#include "loopback_http_server.h"

#include <ws2tcpip.h>

#include <cctype>
#include <cstdio>

namespace {

// Applies to each recv and send on an accepted connection, so a silent client cannot block the one
// serving thread for good.
constexpr DWORD kSocketTimeoutMs = 10000;

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// send may take fewer bytes than offered, so this goes on in pieces of up to 65536 until nothing
// is left. False means the connection failed or timed out; an empty text succeeds.
bool SendAll(SOCKET s, const char* data, size_t size) {
  while (size > 0) {
    const int piece = size > 65536 ? 65536 : static_cast<int>(size);
    const int sent = ::send(s, data, piece, 0);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}
bool SendAll(SOCKET s, const std::string& text) { return SendAll(s, text.data(), text.size()); }

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::string Lower(std::string text) {
  // The cast keeps bytes above 0x7F from reaching tolower as negative values, which it does not
  // accept.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An orderly end: our FIN, then whatever the client still sends is read
// away, so that closing cannot turn into a reset that eats unread data.
void CloseGracefully(SOCKET s) {
  ::shutdown(s, SD_SEND);
  char sink[512];
  while (::recv(s, sink, sizeof(sink), 0) > 0) {
  }
  ::closesocket(s);
}

void CloseWithReset(SOCKET s) {
  // Linger on with a time of zero makes closesocket end the connection with a reset instead of a
  // FIN.
  linger hard{1, 0};
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof(hard));
  ::closesocket(s);
}

}  // namespace

std::string HttpRequestRecord::Header(const std::string& name) const {
  // The colon is part of the match, so asking for "User" does not find "User-Agent".
  const std::string wanted = Lower(name) + ":";
  size_t begin = 0;
  while (begin < headers.size()) {
    size_t end = headers.find("\r\n", begin);
    // The last line has no CR LF, since Answer cuts the block there; begin then lands past the end
    // and stops the loop.
    if (end == std::string::npos) end = headers.size();
    const std::string line = headers.substr(begin, end - begin);
    if (Lower(line.substr(0, wanted.size())) == wanted) {
      const size_t value = line.find_first_not_of(' ', wanted.size());
      return value == std::string::npos ? std::string() : line.substr(value);
    }
    begin = end + 2;
  }
  return std::string();
}

LoopbackHttpServer::LoopbackHttpServer() {
  m_others.status = 404;
  m_others.body = "not here";
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    // Set under the mutex, so that a held Answer cannot test m_stop, miss the change and then
    // sleep through the notification.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_released.notify_all();
  if (m_thread.joinable()) m_thread.join();
  if (m_listener != INVALID_SOCKET) ::closesocket(m_listener);
  if (m_wsaStarted) ::WSACleanup();
}

// On failure, whatever was opened is left to the destructor, which goes by m_wsaStarted and
// m_listener.
bool LoopbackHttpServer::Start() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  m_wsaStarted = true;
  m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (m_listener == INVALID_SOCKET) return false;
  sockaddr_in address = Loopback(0);
  int length = sizeof(address);
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(m_listener, 8) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  // The port the system chose, stored before the thread starts. The socket already listens, so a
  // client may connect as soon as Start returns.
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { Loop(); });
  return true;
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, const HttpReply& reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_routes[path] = reply;
}

void LoopbackHttpServer::ServeOthers(const HttpReply& reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_others = reply;
}

void LoopbackHttpServer::Hold(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_held.insert(path);
}

void LoopbackHttpServer::Release(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.erase(path);
  }
  m_released.notify_all();
}

std::vector<HttpRequestRecord> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

HttpReply LoopbackHttpServer::ReplyFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_routes.find(path);
  return it == m_routes.end() ? m_others : it->second;
}

void LoopbackHttpServer::Loop() {
  // Wakes up regularly to see whether it should stop: a blocking accept
  // would have to be broken by closing the socket under it.
  while (!m_stop) {
    // select overwrites the set, so it is rebuilt each round. An idle server notices m_stop after
    // about 50 ms at most.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_listener, &readable);
    timeval wait{0, 50000};
    if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET connection = ::accept(m_listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) continue;
    const DWORD timeout = kSocketTimeoutMs;
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof(timeout));
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof(timeout));
    Answer(connection);
  }
}

void LoopbackHttpServer::Answer(SOCKET connection) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const int got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) {
      ::closesocket(connection);
      return;
    }
    request.append(buffer, static_cast<size_t>(got));
  }
  HttpRequestRecord record;
  const size_t lineEnd = request.find("\r\n");
  const std::string line = request.substr(0, lineEnd);
  const size_t space1 = line.find(' ');
  const size_t space2 = line.find(' ', space1 + 1);
  record.method = line.substr(0, space1);
  record.path = line.substr(space1 + 1, space2 - space1 - 1);
  record.headers = request.substr(lineEnd + 2, request.find("\r\n\r\n") - lineEnd - 2);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(record);
  }

  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_released.wait(lock, [&] { return m_stop || m_held.count(record.path) == 0; });
  }
  const HttpReply reply = ReplyFor(record.path);
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
  if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";

  const std::string& body = reply.body;
  const size_t half = body.size() / 2;
  switch (reply.delivery) {
    case HttpReply::Delivery::Whole:
      head +=
          "Content-Length: " + std::to_string(reply.announcedLength ? *reply.announcedLength : body.size()) +
          "\r\n\r\n";
      if (SendAll(connection, head)) SendAll(connection, body);
      CloseGracefully(connection);
      break;
    case HttpReply::Delivery::CutClose:
    case HttpReply::Delivery::CutReset:
      head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
      if (SendAll(connection, head)) SendAll(connection, body.data(), half);
      // The end comes right behind the first half. After an orderly close
      // the client reads the half, then the end; a reset may take the part
      // it has not read yet with it. Either way the download must fail and
      // leave no file.
      if (reply.delivery == HttpReply::Delivery::CutClose) {
        CloseGracefully(connection);
      } else {
        CloseWithReset(connection);
      }
      break;
    case HttpReply::Delivery::Chunked: {
      head += "Transfer-Encoding: chunked\r\n\r\n";
      std::string chunks;
      for (size_t at = 0; at < body.size(); at += 4000) {
        const size_t piece = body.size() - at < 4000 ? body.size() - at : 4000;
        char size[32];
        std::snprintf(size, sizeof(size), "%zx\r\n", piece);
        chunks += size + body.substr(at, piece) + "\r\n";
      }
      chunks += "0\r\n\r\n";
      if (SendAll(connection, head)) SendAll(connection, chunks);
      CloseGracefully(connection);
      break;
    }
    case HttpReply::Delivery::ChunkedCut: {
      head += "Transfer-Encoding: chunked\r\n\r\n";
      char size[32];
      std::snprintf(size, sizeof(size), "%zx\r\n", half);
      const size_t rest = body.size() - half;
      char promised[32];
      std::snprintf(promised, sizeof(promised), "%zx\r\n", rest);
      const std::string start = head + size + body.substr(0, half) + "\r\n" + promised;
      if (SendAll(connection, start)) SendAll(connection, body.data() + half, rest / 2);
      CloseGracefully(connection);
      break;
    }
  }
}

// Starts and ends Winsock for itself, so it needs no running server. Returns 0 when no port could
// be had.
uint16_t UnusedLoopbackPort() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
  uint16_t port = 0;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s != INVALID_SOCKET) {
    sockaddr_in address = Loopback(0);
    int length = sizeof(address);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    ::closesocket(s);
  }
  ::WSACleanup();
  return port;
}
