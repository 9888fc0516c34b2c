#include "update/http_transfer_webkit.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "platform/unique_gtk.h"
#include "update/update_rules.h"

namespace {

// Bodies are read in blocks of this size: large enough that a build of a few
// megabytes arrives in a handful of reads, small enough for any stack of
// allocations a worker may face (the block lives on the heap).
constexpr uint32_t kReadBlockBytes = 256 * 1024;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Reads the body into fd; false when it breaks off, is cancelled, runs past
// maxBytes or cannot be written, or is shorter than an announced length.
bool ReceiveBody(GInputStream* body, int fd, const DownloadRequest& request, bool hasLength,
                 uint64_t announced) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kReadBlockBytes]);
  if (!block) return false;
  uint64_t received = 0;
  for (;;) {
    const uint32_t want = NextReadSize(received, request.maxBytes, kReadBlockBytes);
    if (want == 0) return false;  // past the limit
    const gssize read = g_input_stream_read(body, block.get(), want, request.cancellable, nullptr);
    if (read < 0) return false;
    if (read == 0) break;
    if (!WriteAll(fd, block.get(), static_cast<size_t>(read))) return false;
    received += static_cast<uint64_t>(read);
  }
  return received <= request.maxBytes && (!hasLength || announced == received);
}

// Says on standard error why the server was not believed; the update itself
// stays silent to the player.
void ReportTlsRefusal(const std::string& url, const GError* error) {
  if (error && error->domain == G_TLS_ERROR)
    g_printerr("update: %s: the server's certificate was refused (%s)\n", url.c_str(), error->message);
}

// Sends GET requests from request.url on, following redirects ourselves
// (libsoup's own would follow any of them, https down to http too): each
// hop is judged by JudgeRedirect, at most kMaxRedirects of them. On true,
// message and body are the final response's, whatever its status.
bool SendFollowingRedirects(SoupSession* session, const DownloadRequest& request,
                            unique_gobject<SoupMessage>& message, unique_gobject<GInputStream>& body) {
  std::string url = request.url;
  for (int hop = 0;; ++hop) {
    message.reset(soup_message_new("GET", url.c_str()));
    if (!message) return false;  // not a URL libsoup can request
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    GError* error = nullptr;
    body.reset(soup_session_send(session, message.get(), request.cancellable, &error));
    if (!body) {
      ReportTlsRefusal(url, error);
      g_clear_error(&error);
      return false;
    }
    if (!IsRedirectStatus(soup_message_get_status(message.get()))) return true;
    g_input_stream_close(body.get(), nullptr, nullptr);
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
    if (hop == kMaxRedirects || location == nullptr) return false;
    GUri* next = g_uri_parse_relative(soup_message_get_uri(message.get()), location,
                                      static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (next == nullptr) return false;
    const unique_gchars nextText(g_uri_to_string(next));
    g_uri_unref(next);
    const std::string nextUrl = nextText ? nextText.get() : "";
    if (JudgeRedirect(url, nextUrl) != RedirectVerdict::Follow) {
      g_printerr("update: %s: a redirect to %s was refused\n", url.c_str(), nextUrl.c_str());
      return false;
    }
    url = nextUrl;
  }
}

}  // namespace

bool DownloadToFile(const DownloadRequest& request) {
  const char* const path = request.localPath.c_str();
  if (request.localPath.empty()) return false;
  const guint timeoutSeconds = kReceiveTimeoutMs / 1000;
  // TLS is validated by libsoup's default: the session's database is the
  // system's trust store (glib-networking), and a certificate it refuses
  // fails the request. Nothing here may connect to "accept-certificate".
  unique_gobject<SoupSession> session(soup_session_new_with_options("timeout", timeoutSeconds, "idle-timeout",
                                                                    timeoutSeconds, "user-agent",
                                                                    request.agent.c_str(), nullptr));
  unique_gobject<SoupMessage> message;
  unique_gobject<GInputStream> body;
  if (!SendFollowingRedirects(session.get(), request, message, body)) return false;

  // Decided before the file is made: an error status or a body announced
  // above the limit leaves nothing behind.
  const guint status = soup_message_get_status(message.get());
  SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
  const bool hasLength = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH;
  const uint64_t announced =
      hasLength ? static_cast<uint64_t>(soup_message_headers_get_content_length(headers)) : 0;
  bool ok = status >= 200 && status < 300 && (!hasLength || announced <= request.maxBytes);
  if (ok) {
    // A new file or none: never through a name that exists (a file or a
    // planted link), and nobody else's to read until the swap sets its mode.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ok = fd >= 0;
    if (ok) {
      ok = ReceiveBody(body.get(), fd, request, hasLength, announced);
      // Closing can report a failed write too.
      ok = ::close(fd) == 0 && ok;
      if (!ok) ::unlink(path);
    }
  }
  g_input_stream_close(body.get(), nullptr, nullptr);
  return ok;
}

void PrepareHttpTypes() {
  for (const GType type : {G_TYPE_TASK, G_TYPE_CANCELLABLE, G_TYPE_SOCKET_CLIENT, G_TYPE_SOCKET_CONNECTION,
                           G_TYPE_MEMORY_OUTPUT_STREAM, SOUP_TYPE_SESSION, SOUP_TYPE_MESSAGE})
    g_type_class_unref(g_type_class_ref(type));
}
