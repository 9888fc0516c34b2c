/*
 * Makes test certificates by running openssl, and relays TLS connections to a plain loopback
 * server. One thread takes a client through the handshake, reads its request head, opens a fresh
 * backend connection and copies the answer back before it accepts the next client. That thread
 * starts once the certificate, the key and the listening socket are all in place; otherwise the
 * port stays 0. The counters are atomic because the test reads them while the thread runs.
 */
#include "loopback_tls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "pack_test_support.h"

namespace {

// Keeps spaces and shell characters in a path literal. The path itself must not hold a single
// quote, which would end the quoting.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

int ListenOnLoopback(int port, int& boundPort) {
  // Close-on-exec keeps programs the test starts from inheriting the socket and holding the port
  // or connection open after this process closes it.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  boundPort = ntohs(address.sin_port);
  return fd;
}

int ConnectToLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A peer that stops talking must not hold the front's one thread for good.
void LimitWaits(int fd) {
  timeval tv{};
  // Ten seconds for each receive or send. When one runs out the call fails, and the loops in Relay
  // take that as the end of the data.
  tv.tv_sec = 10;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

}  // namespace

bool MakeTestCertificates(const std::string& folder, TestCertificates& out) {
  out.authority = folder + "/ca.pem";
  out.serverCert = folder + "/server.pem";
  out.serverKey = folder + "/server-key.pem";
  out.strangerCert = folder + "/stranger.pem";
  out.strangerKey = folder + "/stranger-key.pem";
  const std::string caKey = folder + "/ca-key.pem";
  const std::string request = folder + "/server.csr";
  const std::string extensions = folder + "/server.ext";
  // Clients match an IP address against subjectAltName, not the common name. The names go in a
  // file because `openssl x509 -req` does not take extensions over from the request by default.
  WriteText(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
  // The order matters: the third command signs the request made by the second with the authority
  // made by the first. The fourth stands alone and signs itself.
  const std::string commands[] = {
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Launcher Test CA' -keyout " +
          Quote(caKey) + " -out " + Quote(out.authority),
      "openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + Quote(out.serverKey) + " -out " +
          Quote(request),
      "openssl x509 -req -days 2 -in " + Quote(request) + " -CA " + Quote(out.authority) + " -CAkey " +
          Quote(caKey) + " -CAcreateserial -extfile " + Quote(extensions) + " -out " + Quote(out.serverCert),
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=127.0.0.1' -addext "
      "subjectAltName=IP:127.0.0.1 -keyout " +
          Quote(out.strangerKey) + " -out " + Quote(out.strangerCert),
  };
  for (const std::string& command : commands) {
    std::string log;
    if (RunProgram(command + " 2>&1", log) != 0) return false;
  }
  return true;
}

TlsFront::TlsFront(int backendPort, const std::string& cert, const std::string& key)
    : m_backendPort(backendPort) {
  // OpenSSL writes with write(): a client that hangs up (one that refused the
  // certificate) would end the test program with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  m_context = context;
  // The certificate is loaded first, so loading the key also checks that the two belong together.
  // A mismatch ends here with the port still 0 and no thread.
  if (!context || SSL_CTX_use_certificate_chain_file(context, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1)
    return;
  m_listen = ListenOnLoopback(0, m_port);
  if (m_listen < 0) {
    m_port = 0;
    return;
  }
  m_thread = std::thread(&TlsFront::Run, this);
}

TlsFront::~TlsFront() {
  m_stop = true;
  // The thread uses both the listening socket and the context, so it has to end before either is
  // released. SSL_CTX_free accepts the null left by a failed SSL_CTX_new.
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
  SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

void TlsFront::Run() {
  while (!m_stop) {
    // Wakes now and then to see the stop flag; nothing is timed by it.
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Counted before the handshake, so a client that refuses the certificate shows up here but not
    // in m_handshakes.
    ++m_connections;
    LimitWaits(client);
    Relay(client);
    ::close(client);
  }
}

// Borrows client: SSL_set_fd does not hand the descriptor over to SSL_free, so Run closes it on
// each way out of here.
void TlsFront::Relay(int client) {
  SSL* tls = SSL_new(static_cast<SSL_CTX*>(m_context));
  if (!tls) return;
  SSL_set_fd(tls, client);
  if (SSL_accept(tls) == 1) {
    ++m_handshakes;
    // The request's head (these clients send no body), then the backend's
    // whole answer: it closes after one, as HTTP/1.0 does.
    std::string request;
    char buffer[16384];
    int n = 0;
    while (request.find("\r\n\r\n") == std::string::npos && (n = SSL_read(tls, buffer, sizeof(buffer))) > 0)
      request.append(buffer, static_cast<size_t>(n));
    // If the backend cannot be reached, the client gets no answer bytes, just the TLS close below.
    const int backend = ConnectToLoopback(m_backendPort);
    if (backend >= 0) {
      LimitWaits(backend);
      ::send(backend, request.data(), request.size(), MSG_NOSIGNAL);
      // The backend's close marks the end of the answer, so Content-Length need not be read.
      // Without partial-write mode SSL_write succeeds once the whole chunk is written, so no
      // resend loop is needed.
      ssize_t got = 0;
      while ((got = ::recv(backend, buffer, sizeof(buffer), 0)) > 0)
        if (SSL_write(tls, buffer, static_cast<int>(got)) <= 0) break;
      ::close(backend);
    }
    // Sends close_notify, which lets the client tell a finished answer from one cut off.
    SSL_shutdown(tls);
  }
  SSL_free(tls);
  // OpenSSL keeps its error queue per thread, and this thread serves the next client too; errors
  // from a failed handshake must not carry over.
  ERR_clear_error();
}
