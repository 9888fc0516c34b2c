#include "update/http_transfer_webkit.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "platform/executable.h"
#include "platform/unique_gtk.h"
#include "update/http_transfer.h"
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
FetchError Failed(FetchFailure* why, FetchError error, const GError* cause = nullptr) {
  if (why) {
    why->error = error;
    why->detail = cause ? cause->message : "";
  }
  return error;
}

GCancellable* CancellableOf(const HttpFetch& fetch) {
  return fetch.cancel ? static_cast<GCancellable*>(fetch.cancel->Native()) : nullptr;
}

// GLib's and libsoup's errors in the terms every platform reports.
FetchError ErrorOf(const GError* error) {
  if (error == nullptr) return FetchError::NoConnection;
  if (error->domain == G_TLS_ERROR) return FetchError::Certificate;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return FetchError::Cancelled;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return FetchError::TimedOut;
  if (error->domain == SOUP_SESSION_ERROR) return FetchError::NotHttp;
  return FetchError::NoConnection;
}

// Reads the body into fd; None, or how it broke off, was cancelled, ran
// past maxBytes, could not be written or was shorter than announced.
FetchError ReceiveBody(GInputStream* body, int fd, const HttpFetch& fetch, bool hasLength, uint64_t announced,
                       FetchFailure* why) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kReadBlockBytes]);
  if (!block) return Failed(why, FetchError::LocalFile);
  uint64_t received = 0;
  for (;;) {
    const uint32_t want = NextReadSize(received, fetch.maxBytes, kReadBlockBytes);
    if (want == 0) return Failed(why, FetchError::TooLarge);
    GError* error = nullptr;
    const gssize read = g_input_stream_read(body, block.get(), want, CancellableOf(fetch), &error);
    if (read < 0) {
      const FetchError kind = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ? FetchError::Cancelled
                                                                                       : FetchError::BrokeOff;
      Failed(why, kind, error);
      g_clear_error(&error);
      return kind;
    }
    if (read == 0) break;
    if (!WriteAll(fd, block.get(), static_cast<size_t>(read))) return Failed(why, FetchError::LocalFile);
    received += static_cast<uint64_t>(read);
  }
  if (received > fetch.maxBytes) return Failed(why, FetchError::TooLarge);
  if (hasLength && announced != received) return Failed(why, FetchError::BrokeOff);
  return FetchError::None;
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
bool SendFollowingRedirects(SoupSession* session, const HttpFetch& fetch,
                            unique_gobject<SoupMessage>& message, unique_gobject<GInputStream>& body,
                            FetchFailure* why) {
  std::string url = fetch.url;
  for (int hop = 0;; ++hop) {
    message.reset(soup_message_new("GET", url.c_str()));
    if (!message) {  // not a URL libsoup can request
      Failed(why, FetchError::NotWebUrl);
      return false;
    }
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    GError* error = nullptr;
    body.reset(soup_session_send(session, message.get(), CancellableOf(fetch), &error));
    if (!body) {
      ReportTlsRefusal(url, error);
      Failed(why, ErrorOf(error), error);
      g_clear_error(&error);
      return false;
    }
    if (!IsRedirectStatus(soup_message_get_status(message.get()))) return true;
    g_input_stream_close(body.get(), nullptr, nullptr);
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
    if (hop == kMaxRedirects || location == nullptr) {
      Failed(why, FetchError::Redirect);
      if (why) why->detail = location ? "more than " + std::to_string(kMaxRedirects) : "no Location";
      return false;
    }
    GUri* next = g_uri_parse_relative(soup_message_get_uri(message.get()), location,
                                      static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (next == nullptr) {
      Failed(why, FetchError::Redirect);
      return false;
    }
    const unique_gchars nextText(g_uri_to_string(next));
    g_uri_unref(next);
    const std::string nextUrl = nextText ? nextText.get() : "";
    if (JudgeRedirect(url, nextUrl) != RedirectVerdict::Follow) {
      g_printerr("update: %s: a redirect to %s was refused\n", url.c_str(), nextUrl.c_str());
      Failed(why, FetchError::Redirect);
      if (why) why->detail = nextUrl;
      return false;
    }
    url = nextUrl;
  }
}

}  // namespace

HttpCancel::HttpCancel() : m_native(g_cancellable_new()) {}
HttpCancel::~HttpCancel() {
  if (m_native) g_object_unref(m_native);
}
void HttpCancel::Cancel() {
  m_cancelled = true;
  if (m_native) g_cancellable_cancel(static_cast<GCancellable*>(m_native));
}

std::string ApplicationName() { return HttpUserAgent(ExecutableFileName()); }

bool FetchToFile(const HttpFetch& fetch, FetchFailure* why) {
  const char* const path = fetch.localPath.c_str();
  if (fetch.localPath.empty()) {
    Failed(why, FetchError::LocalFile);
    return false;
  }
  const guint timeoutSeconds = fetch.receiveMs / 1000;
  // TLS is validated by libsoup's default: the session's database is the
  // system's trust store (glib-networking), and a certificate it refuses
  // fails the request. Nothing here may connect to "accept-certificate".
  unique_gobject<SoupSession> session(soup_session_new_with_options(
      "timeout", timeoutSeconds, "idle-timeout", timeoutSeconds, "user-agent", fetch.agent.c_str(), nullptr));
  unique_gobject<SoupMessage> message;
  unique_gobject<GInputStream> body;
  if (!SendFollowingRedirects(session.get(), fetch, message, body, why)) return false;

  // Decided before the file is made: an error status or a body announced
  // above the limit leaves nothing behind.
  const guint status = soup_message_get_status(message.get());
  SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
  const bool hasLength = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH;
  const uint64_t announced =
      hasLength ? static_cast<uint64_t>(soup_message_headers_get_content_length(headers)) : 0;
  FetchError outcome = FetchError::None;
  if (status < 200 || status >= 300) {
    outcome = Failed(why, FetchError::Status);
    if (why) why->status = status;
  } else if (hasLength && announced > fetch.maxBytes) {
    outcome = Failed(why, FetchError::TooLarge);
  } else {
    // A new file or none: never through a name that exists (a file or a
    // planted link), and nobody else's to read until the swap sets its mode.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      outcome = Failed(why, FetchError::LocalFile);
    } else {
      outcome = ReceiveBody(body.get(), fd, fetch, hasLength, announced, why);
      // Closing can report a failed write too.
      if (::close(fd) != 0 && outcome == FetchError::None) outcome = Failed(why, FetchError::LocalFile);
      if (outcome != FetchError::None) ::unlink(path);
    }
  }
  g_input_stream_close(body.get(), nullptr, nullptr);
  return outcome == FetchError::None;
}

void PrepareHttpTypes() {
  for (const GType type : {G_TYPE_TASK, G_TYPE_CANCELLABLE, G_TYPE_SOCKET_CLIENT, G_TYPE_SOCKET_CONNECTION,
                           G_TYPE_MEMORY_OUTPUT_STREAM, SOUP_TYPE_SESSION, SOUP_TYPE_MESSAGE})
    g_type_class_unref(g_type_class_ref(type));
}
