// The game page's script bridge in the Linux game window: calls of
// window.external.JsCallClient arrive as messages from the web process
// (bridge_message_gtk.h) carrying the calling frame's URI; the portable rules
// decode them (DecodeScriptCommand) exactly as the Windows window decodes its
// DISPPARAMS, and the reply goes through ClientCallJs of the top document.
//
// Command 7's external-address lookup is an asynchronous request on the
// window's main loop (libsoup), with the Windows client's timeouts, so the
// game keeps painting and answering meanwhile.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstring>

#include "browser/bridge_message_gtk.h"
#include "browser/script_arguments.h"
#include "browser/web_view_gtk.h"
#include "config/launcher_config.h"
#include "game/game_window_gtk.h"
#include "game/script_commands.h"
#include "platform/executable.h"
#include "platform/text_gtk.h"
#include "skin/skin_button_gtk.h"

namespace {

// Timeouts of the lookup request, as the Windows client has them: each step
// (connect, send, each read) and the whole page.
constexpr guint kLookupStepTimeoutSeconds = 5;
constexpr guint kLookupTotalLimitSeconds = 10;

// ClientCallJs receives at most this many arguments (the Windows caller's
// token table); a longer reply is not sent.
constexpr int kMaxReplyArguments = 8;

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

// One lookup request. The window may go before it ends: it then clears
// `window` and cancels, and the answer is dropped.
struct AddressLookupJob {
  GameWindowGtk* window = nullptr;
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
    GameWindowGtk* window = job->window;
    if (window) window->m_lookupJob = nullptr;
    delete job;
    if (window) window->OnLookupDone(code, address);
  }
};

gboolean GameWindowGtk::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kBridgeMessageName) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kBridgeMessageType))) return TRUE;
  const char* uri = nullptr;
  GVariant* args = nullptr;
  g_variant_get(parameters, "(&s@a(bs))", &uri, &args);
  // Nothing may unwind into GLib's C frames: decoding a page's call
  // allocates, and out of memory there drops the call.
  try {
    static_cast<GameWindowGtk*>(data)->OnBridgeCall(uri ? uri : "", args);
  } catch (...) {
  }
  g_variant_unref(args);
  return TRUE;
}

void GameWindowGtk::OnBridgeCall(const std::string& frameUri, GVariant* args) {
  // Only the documents the bridge answers; any other frame's call does
  // nothing at all.
  if (m_loop.Quitting() || !m_policy.Allows(AsciiUrl(Utf8ToUtf16(frameUri)))) return;
  std::vector<ScriptArg> decoded;
  GVariantIter iter;
  g_variant_iter_init(&iter, args);
  gboolean isString = FALSE;
  const char* text = nullptr;
  while (g_variant_iter_next(&iter, "(b&s)", &isString, &text)) {
    ScriptArg arg;
    if (isString) {
      arg.kind = ScriptArgKind::String;
      arg.text = Utf8ToUtf16(text ? text : "");
    }
    decoded.push_back(std::move(arg));
  }
  if (decoded.empty()) return;
  const ScriptCommand command = DecodeScriptCommand(decoded, &Utf16ToGbk);
  switch (command.action) {
    case ScriptAction::None:
      break;
    case ScriptAction::EndDialog:
      m_loop.Quit();
      break;
    case ScriptAction::Restart:
      RequestRestart();
      break;
    case ScriptAction::SetButtonLink:
      if (SkinButtonGtk* button = FindButtonByType(kButtonScriptLink)) button->SetLinkUrl(command.payload);
      break;
    case ScriptAction::SetTitle:
      m_titleText = ScriptTitleText(m_config.GetSettings().title, command.payload);
      LayoutChildren();
      break;
    case ScriptAction::ReportIdentity:
      ReportIdentity();
      break;
  }
}

void GameWindowGtk::SendToPage(int32_t code, const std::string& payload) {
  if (!m_view) return;
  // The reply goes to the document shown now, and only when it is one of the
  // pages the bridge answers: the player may have followed a link meanwhile.
  const char* shown = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(m_view));
  if (!shown || !m_policy.Allows(AsciiUrl(Utf8ToUtf16(shown)))) return;
  std::string text = ReplyText(code, payload);
  char* tokens[kMaxReplyArguments] = {};
  const int count = SplitScriptArguments(&text[0], tokens, kMaxReplyArguments);
  if (count < 0) return;
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(GbkToUtf8(tokens[i]));
  CallPageFunction(WEBKIT_WEB_VIEW(m_view), "ClientCallJs", args);
}

void GameWindowGtk::ReportIdentity() {
  if (m_waitingIdentityReplies < kMaxWaitingIdentityReplies) ++m_waitingIdentityReplies;
  if (m_lookupState == LookupState::Done) {
    SendIdentityReplies();
    return;
  }
  if (m_lookupState == LookupState::Running) return;  // the reply follows when the lookup ends
  m_lookupState = LookupState::Running;
  const std::string& configured = m_config.GetSettings().ipLookupUrl;
  const std::string url = configured.empty() ? kDefaultIpLookupUrl : configured;
  SoupMessage* message = IsWebLink(url) ? soup_message_new("GET", url.c_str()) : nullptr;
  if (!message) {
    OnLookupDone(kLookupUnreachable, std::string());
    return;
  }
  auto* job = new AddressLookupJob();
  job->window = this;
  job->session = soup_session_new_with_options("timeout", kLookupStepTimeoutSeconds, "idle-timeout",
                                               kLookupStepTimeoutSeconds, "user-agent",
                                               ExecutableStem(ExecutableFileName()).c_str(), nullptr);
  job->message = message;
  job->cancellable = g_cancellable_new();
  job->limit = g_timeout_add_seconds(kLookupTotalLimitSeconds, &AddressLookupJob::OnLimit, job);
  m_lookupJob = job;
  soup_session_send_and_read_async(job->session, message, G_PRIORITY_DEFAULT, job->cancellable,
                                   &AddressLookupJob::OnFinished, job);
}

void GameWindowGtk::AbandonLookup() {
  if (!m_lookupJob) return;
  m_lookupJob->window = nullptr;
  g_cancellable_cancel(m_lookupJob->cancellable);
  m_lookupJob = nullptr;
}

void GameWindowGtk::OnLookupDone(int result, const std::string& address) {
  m_lookupState = LookupState::Done;
  m_lookupResult = result;
  m_lookupAddress = address;
  SendIdentityReplies();
}

void GameWindowGtk::SendIdentityReplies() {
  uint8_t address[6] = {};
  const bool hasAddress = FirstHardwareAddress(address);
  const std::string payload = IdentityPayload(FormatHardwareAddress(hasAddress ? address : nullptr),
                                              m_lookupResult, m_lookupAddress, m_config.GetSettings().from);
  // A reply can run page script that asks again: count down first.
  while (m_waitingIdentityReplies > 0) {
    --m_waitingIdentityReplies;
    SendToPage(kIdentityReplyCode, payload);
  }
}
