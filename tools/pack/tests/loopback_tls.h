#pragma once
// TLS for the update tests, on loopback only: certificates made with the
// openssl command (a private certificate authority, a server certificate for
// 127.0.0.1 that it signed, and a self-signed one for the same address that
// nobody trusts), and a TLS front that answers on a port of its own by
// passing each request to a plain HTTP server on 127.0.0.1 and its answer
// back. The servers stay plain; what a test serves over https is what it
// serves over http.

#include <atomic>
#include <string>
#include <thread>

struct TestCertificates {
  std::string authority;   // the private CA's certificate (PEM): trust it to trust `server`
  std::string serverCert;  // for 127.0.0.1, signed by the CA
  std::string serverKey;
  std::string strangerCert;  // for 127.0.0.1, self-signed
  std::string strangerKey;
};
// Writes them into folder; false when the openssl command failed.
bool MakeTestCertificates(const std::string& folder, TestCertificates& out);

class TlsFront {
 public:
  // Listens on 127.0.0.1 (a port the system picks) with cert and key, and
  // passes requests to 127.0.0.1:backendPort.
  TlsFront(int backendPort, const std::string& cert, const std::string& key);
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  int Port() const { return m_port; }  // 0: could not listen or load the certificate
  // How many handshakes completed (a client that refused the certificate
  // completes none).
  int Handshakes() const { return m_handshakes.load(); }
  // How many connections came, handshake or not.
  int Connections() const { return m_connections.load(); }

 private:
  void Run();
  void Relay(int client);

  int m_backendPort;
  void* m_context = nullptr;  // SSL_CTX
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_handshakes{0};
  std::atomic<int> m_connections{0};
  std::thread m_thread;
};
