#include "game/address_lookup_webkit.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstring>

#include <libsoup/soup.h>

#include "config/gbk_text.h"
#include "game/script_commands.h"
#include "platform/executable.h"

namespace {

// Timeouts of the lookup request, as the Windows client has them: each step
// (connect, send, each read) and the whole page.
constexpr guint kLookupStepTimeoutSeconds = 5;
constexpr guint kLookupTotalLimitSeconds = 10;

// The six address bytes of the first network adapter that has them (not the
// loopback one), as the Windows report takes the first adapter in the
// system's list; false when there is none.
bool FirstHardwareAddress(uint8_t address[6]) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
      continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen != 6) continue;
    std::memcpy(address, link->sll_addr, 6);
    found = true;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace

// One lookup request. Its owner may go before it ends: it then clears
// `owner` and cancels, and the answer is dropped.
struct AddressLookupJob {
  AddressLookupGtk* owner = nullptr;
  AddressLookupListener* listener = nullptr;
  SoupSession* session = nullptr;
  SoupMessage* message = nullptr;
  GCancellable* cancellable = nullptr;
  guint limit = 0;  // the total-time source

  ~AddressLookupJob() {
    if (limit) g_source_remove(limit);
    g_object_unref(cancellable);
    if (message) g_object_unref(message);
    g_object_unref(session);
  }

  static gboolean OnLimit(gpointer data) {
    auto* job = static_cast<AddressLookupJob*>(data);
    job->limit = 0;
    g_cancellable_cancel(job->cancellable);
    return G_SOURCE_REMOVE;
  }

  static void OnFinished(GObject* source, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<AddressLookupJob*>(data);
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    int code = kLookupUnreachable;
    std::string address;
    if (body) {
      gsize size = 0;
      const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
      code = ParseLookupPage(std::string_view(bytes ? bytes : "", size), address);
      g_bytes_unref(body);
    }
    if (error) g_error_free(error);
    AddressLookupListener* listener = job->owner ? job->listener : nullptr;
    if (job->owner) job->owner->m_job = nullptr;
    delete job;
    if (listener) listener->OnLookupDone(code, address);
  }
};

AddressLookupGtk::~AddressLookupGtk() {
  if (!m_job) return;
  m_job->owner = nullptr;
  g_cancellable_cancel(m_job->cancellable);
  m_job = nullptr;
}

bool AddressLookupGtk::FirstAdapterAddress(uint8_t address[6]) { return FirstHardwareAddress(address); }

void AddressLookupGtk::Start(const std::string& url, AddressLookupListener& listener) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (!message) {
    listener.OnLookupDone(kLookupUnreachable, std::string());
    return;
  }
  auto* job = new AddressLookupJob();
  job->owner = this;
  job->listener = &listener;
  job->session = soup_session_new_with_options("timeout", kLookupStepTimeoutSeconds, "idle-timeout",
                                               kLookupStepTimeoutSeconds, "user-agent",
                                               ExecutableStem(ExecutableFileName()).c_str(), nullptr);
  job->message = message;
  job->cancellable = g_cancellable_new();
  job->limit = g_timeout_add_seconds(kLookupTotalLimitSeconds, &AddressLookupJob::OnLimit, job);
  m_job = job;
  soup_session_send_and_read_async(job->session, message, G_PRIORITY_DEFAULT, job->cancellable,
                                   &AddressLookupJob::OnFinished, job);
}
