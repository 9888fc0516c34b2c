// Findings about the script bridge (which pages of the game window it will
// answer) and about the hosts a hand-off may lead to (handOffHosts). The
// verdicts are those of browser/web_origin.h, the rule the launcher itself
// applies; this file only puts them into words for the operator, and a
// cause it cannot name falls back to a general wording.

#include <string_view>

#include "browser/web_origin.h"
#include "config/config_layout.h"
#include "skin_check_internal.h"

namespace {

constexpr const char kBridgeHostsKey[] = "bridgeHosts";
constexpr const char kHandOffHostsKey[] = "handOffHosts";
constexpr const char kFirstUrlKey[] = "firstUrl";

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The likely reason ParseWebHost read no host from url.
std::string WhyNoHost(const std::string& url) {
  // Works through the parts of the address from left to right and returns at the first one that
  // explains the refusal, so each test may assume that the earlier ones passed. It expects a url
  // that ParseWebHost has already refused.
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return "it is not an http:// or https:// address";
  const std::string scheme = AsciiLower(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https")
    return "the bridge answers only http:// and https:// pages, not " + ShowValue(scheme + ":");
  std::string_view authority = std::string_view(url).substr(schemeEnd + 3);
  // The host part ends at the first of these characters; when none occurs, npos keeps the whole
  // rest.
  authority = authority.substr(0, authority.find_first_of("/\\?#"));
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  if (authority.empty()) return "it names no host";
  if (HasNonAscii(authority))
    return "its host is not ASCII; browsers report such a host in its xn-- form, so write "
           "that form";
  if (authority.find('%') != std::string_view::npos)
    return "its host has percent escapes; write the host plainly";
  const size_t colon = authority.rfind(':');
  const size_t bracket = authority.rfind(']');
  // A colon inside brackets belongs to an IPv6 address, not to a port. In "[::1]" the last colon
  // is at 3, before the bracket at 4, so no port is looked for; in "[::1]:99999" the colon at 5
  // comes after it.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    std::string host;
    // The port is blamed only if the host parses once the port is cut off; otherwise the host
    // itself is at fault.
    if (ParseWebHost("http://" + std::string(authority.substr(0, colon)), host))
      return "its port " + ShowValue(std::string(authority.substr(colon + 1))) +
             " is not a number from 0 to 65535";
  }
  return "its host " + ShowValue(std::string(authority)) +
         " is not a host name (letters, digits, '-' and '_' in dot-separated labels) nor an "
         "IPv6 address in brackets";
}

// What to write instead of a bridgeHosts entry that is no host name.
std::string EntryHint(const std::string& entry) {
  if (entry.find('/') != std::string::npos) return "; write the host alone, without scheme or path";
  if (HasNonAscii(entry)) return "; write an international name in its xn-- form";
  if (entry.find(':') != std::string::npos) return "; leave the port out: ports are not compared";
  if (entry.find('*') != std::string::npos)
    return "; a wildcard is allowed only as \"*.\" before a domain name";
  return std::string();
}

std::string JoinedList(const std::vector<std::string>& entries) {
  std::string list;
  for (const std::string& e : entries) list += (list.empty() ? "" : ", ") + e;
  return list;
}

// Warns of each entry of a host list (bridgeHosts, handOffHosts) that the
// launcher leaves out; the entries it keeps.
std::vector<std::string> CheckHostList(SkinCheckContext& ctx, const char* key, const std::string& list) {
  std::vector<std::string> rejected;
  std::vector<std::string> hosts = ParseBridgeHosts(list, &rejected);
  const int line = ctx.LineOf(kGlobalSection, key);
  for (const std::string& entry : rejected)
    ctx.ConfigFinding(Severity::Warning, line,
                      std::string(key) + " entry " + ShowValue(entry) +
                          " is not a host name or \"*.domain\": the launcher leaves it out" +
                          EntryHint(entry));
  return hosts;
}

void CheckHandOffHosts(SkinCheckContext& ctx) {
  const std::string& list = ctx.config.GetSettings().handOffHosts;
  if (list.find_first_not_of(" \t,") == std::string::npos) return;
  const std::vector<std::string> hosts = CheckHostList(ctx, kHandOffHostsKey, list);
  const int line = ctx.LineOf(kGlobalSection, kHandOffHostsKey);
  if (hosts.empty())
    ctx.ConfigFinding(Severity::Error, line,
                      "handOffHosts is set but names no usable host: the login page can hand over "
                      "no game at all");
  else
    ctx.ConfigFinding(Severity::Note, line,
                      "handOffHosts: the login page hands over only games on " + JoinedList(hosts) +
                          "; a marker URL leading anywhere else is refused");
}

}  // namespace

void CheckScriptBridge(SkinCheckContext& ctx) {
  const GlobalSettings& s = ctx.config.GetSettings();
  std::string host;
  if (SkipsLoginWindow(s) && !ParseWebHost(s.firstUrl, host)) {
    ctx.ConfigFinding(Severity::Warning, ctx.LineOf(kGlobalSection, kFirstUrlKey),
                      "firstUrl " + ShowValue(s.firstUrl) +
                          ": the game window opens on it, but its page gets no script bridge "
                          "(JsCallClient calls are ignored): " +
                          WhyNoHost(s.firstUrl));
  }

  const std::vector<std::string> hosts = CheckHostList(ctx, kBridgeHostsKey, s.bridgeHosts);
  if (!hosts.empty())
    ctx.ConfigFinding(Severity::Note, ctx.LineOf(kGlobalSection, kBridgeHostsKey),
                      "bridgeHosts: besides the game's own host and its subdomains, the script "
                      "bridge answers pages from " +
                          JoinedList(hosts));
  CheckHandOffHosts(ctx);
}
