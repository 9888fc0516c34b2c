// FetchToFile over https under Wine: WinInet is asked for TLS (the
// server sees the client's handshake) and refuses a certificate nobody
// trusts, so nothing is written. The server is openssl s_server, a Linux
// program started through Wine's start.exe /unix (Wine has no TLS server
// of its own to run in this process).
//
// A download from a server the system trusts is proven on Linux only: Wine
// 8 copies the Linux system bundle into the prefix's registry root store
// and never removes an entry again (a CA trusted for one run would stay
// trusted), a CA added through CertAddEncodedCertificateToStore still gave
// ERROR_INTERNET_SEC_CERT_REV_FAILED, and Wine matches no IP address in a
// certificate's names.
#include <windows.h>

#include <winsock2.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "net_test_support.h"
#include "update/http_transfer.h"

namespace {

using UnixFileName = char*(CDECL*)(const WCHAR*);

// The Linux path of a Windows path, through Wine's own export; "" when not
// under Wine.
std::string UnixPath(const std::string& windowsPath) {
  const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::string();
  const std::wstring wide(windowsPath.begin(), windowsPath.end());  // ASCII paths only
  char* unix = convert(wide.c_str());
  if (!unix) return std::string();
  std::string out(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return out;
}

std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls done() every 20 ms until it holds or timeoutMs passes.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  while (!done()) {
    if (::GetTickCount64() >= end) return false;
    ::Sleep(20);
  }
  return true;
}

bool RunUnix(const std::string& commandLine) {
  std::string line = "start.exe /unix " + commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
    return false;
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

// A loopback port nothing listens on (bound, then released).
int FreePort() {
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::closesocket(s);
  return port;
}

class HttpsDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = "";
    ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
    m_folder = std::string(temp) + "launcher-https-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    m_unixFolder = UnixPath(m_folder);
    ASSERT_FALSE(m_unixFolder.empty()) << "not under Wine";
    const std::string own = OwnPath();
    const std::string script = UnixPath(own.substr(0, own.rfind('\\')) + "\\tls-server");
    ASSERT_FALSE(script.empty());
    m_port = FreePort();
    ASSERT_NE(m_port, 0);
    ASSERT_TRUE(RunUnix("/bin/sh " + script + " " + m_unixFolder + " " + std::to_string(m_port)));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(Log()).find("ACCEPT") != std::string::npos; }, 30000))
        << TextOf(Log());
  }

  void TearDown() override {
    const std::string pid = TextOf(m_folder + "\\pid");
    if (!pid.empty()) RunUnix("/bin/kill " + pid.substr(0, pid.find('\n')));
    for (const char* name : {"pid", "server.log", "cert.pem", "key.pem", "answer.txt", "got.txt"})
      ::DeleteFileA((m_folder + "\\" + name).c_str());
    ::RemoveDirectoryA(m_folder.c_str());
  }

  std::string Log() const { return m_folder + "\\server.log"; }
  std::string Url(const std::string& path) const {
    return "https://localhost:" + std::to_string(m_port) + path;
  }

  std::string m_folder;
  std::string m_unixFolder;
  int m_port = 0;
};

TEST_F(HttpsDownload, SpeaksTlsAndRefusesACertificateNobodyTrusts) {
  std::ofstream(m_folder + "\\answer.txt", std::ios::binary)
      << "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n1.1\r\n";
  const std::string local = m_folder + "\\got.txt";
  std::ofstream(local, std::ios::binary) << "older";
  HttpFetch fetch;
  fetch.url = Url("/answer.txt");
  fetch.localPath = local;
  fetch.maxBytes = kMaxSmallDownloadBytes;
  FetchFailure why;
  EXPECT_FALSE(FetchToFile(fetch, &why));
  EXPECT_EQ(why.error, FetchError::Certificate) << DescribeFetchFailure(why);
  EXPECT_FALSE(FileExists(local));
  // The client offered TLS: the download failed on the certificate, not
  // for want of a connection.
  EXPECT_TRUE(WaitUntil([&] { return TextOf(Log()).find("ClientHello") != std::string::npos; }, 10000))
      << TextOf(Log());
}

}  // namespace
