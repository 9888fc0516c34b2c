// The rules every HTTP request of the update follows, in each client's
// transfer (http_transfer.h: WinInet on Windows, libsoup on Linux) and in
// launcher-pack's dry run (its own sockets), so that the three agree on what
// a request may do and say the same about how one failed:
//   - redirects are followed by our code, hop by hop (JudgeRedirect);
//   - every body is bounded (the small files and the executable);
//   - every request is bounded in time;
//   - the user-agent is the executable's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Redirects of update requests are followed by our own code, not the HTTP
// library's, so that each hop is judged here: at most kMaxRedirects of them
// per request, each to an absolute http or https URL, and never from https
// down to http (a network attacker could answer that one; the signature
// would still decide, but the version file and a refusal would be theirs).
constexpr int kMaxRedirects = 5;
enum class RedirectVerdict {
  Follow,
  NotWeb,     // the target is no absolute http:// or https:// URL
  Downgrade,  // from https to http
};
// from: the URL that answered with the redirect; to: its Location resolved
// against it.
RedirectVerdict JudgeRedirect(const std::string& from, const std::string& to);
// Whether an HTTP status asks to fetch another URL (301, 302, 303, 307, 308).
bool IsRedirectStatus(unsigned long long status);

// Download bounds. A download is refused, and leaves no file, when its body
// is longer than its limit: the small files (version file, signature) are a
// line each and never need more than a few KiB; an executable above 256 MiB
// is no build of ours (ours are about a megabyte) and would only fill the
// player's disk. A Content-Length above the limit is refused before anything
// is written; a body without one stops being received one byte past it.
constexpr uint64_t kMaxSmallDownloadBytes = 4 * 1024;
constexpr uint64_t kMaxExecutableDownloadBytes = uint64_t{256} * 1024 * 1024;
// Bodies are read in blocks of this size. Under Wine's WinInet a 50 MB
// download took 0.25-0.50 s in 64 KiB reads and 0.11-0.29 s in 1 MiB reads
// (interleaved, same loopback server); the block lives on the heap.
constexpr uint32_t kDownloadBlockBytes = 1024 * 1024;

// How many bytes the next read may ask for, `received` bytes into a body
// whose limit is `limit`: a block, but never more than one byte past the
// limit, so that a longer body is seen as such without taking in more of it.
// 0 once more than `limit` bytes have arrived: the body is over its limit.
uint32_t NextReadSize(uint64_t received, uint64_t limit, uint32_t block = kDownloadBlockBytes);

// Time limits of every update request, in milliseconds: a server that
// accepts and then says nothing must not hold the check (and so the end of
// the process, which waits for it) for ever. libsoup has one I/O limit for
// connecting and waiting alike: the Linux client takes the receive limit
// for both.
constexpr uint32_t kConnectTimeoutMs = 15000;
constexpr uint32_t kSendTimeoutMs = 30000;
constexpr uint32_t kReceiveTimeoutMs = 30000;

// The user-agent of every request: the executable's file name without its
// folder and last extension ("C:\games\My Game.exe" gives "My Game"), so
// that a server's log tells the operator's games apart. The dry run sends
// that of the build it plays.
std::string HttpUserAgent(std::string_view executablePath, bool (*isLeadByte)(unsigned char) = nullptr);

// How a transfer failed, in the same terms on every platform: the update
// log and the dry run report it to the operator.
enum class FetchError {
  None,
  NotWebUrl,     // no http:// or https:// URL (no server configured)
  NoConnection,  // the name is unknown, or nothing answers at the port
  TimedOut,      // connecting, or waiting for bytes, took longer than the limits
  Certificate,   // https: the system does not trust the server's certificate
  NotHttp,       // the server answered, but not in HTTP (TLS to an http request)
  Redirect,      // a redirect the rules refuse (downgrade, no web URL, too many)
  Status,        // the final answer is no 2xx
  TooLarge,      // longer than its limit
  BrokeOff,      // the body ended early or a read failed
  LocalFile,     // the local file could not be created or written
  Cancelled,     // the check was asked to stop
};
struct FetchFailure {
  FetchError error = FetchError::None;
  unsigned long long status = 0;  // Status: the HTTP status
  std::string detail;             // the system's own words, when it gave any
};
// One short English phrase for a failure, e.g. "HTTP status 404" or
// "cannot connect (Connection refused)".
std::string DescribeFetchFailure(const FetchFailure& failure);
