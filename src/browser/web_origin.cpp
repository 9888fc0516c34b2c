#include "browser/web_origin.h"

#include <cstddef>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Only text is folded, so prefix must be given in lower case.
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Length of "http://" or "https://" at the start of url, 0 for any other.
size_t WebSchemeLength(std::string_view url) {
  if (StartsWithNoCase(url, "http://")) return 7;
  if (StartsWithNoCase(url, "https://")) return 8;
  return 0;
}

bool IsLabelChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// A lower-case host name: dot-separated, non-empty labels of label chars.
bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  // Length of the current label. "a..b" fails at the second dot, and "a." fails at the end,
  // because the label is then empty.
  size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (IsLabelChar(c)) {
      ++label;
    } else {
      return false;
    }
  }
  return label > 0;
}

// Checks the form only: brackets around hex digits, colons and dots. Letters must already be
// lower-case.
bool IsIpv6Literal(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  for (char c : host.substr(1, host.size() - 2)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!hex && c != ':' && c != '.') return false;
  }
  return true;
}

// Also true for an empty text, so both callers rule that out first.
bool IsNumericHost(std::string_view host) {
  for (char c : host) {
    if (!(c >= '0' && c <= '9') && c != '.') return false;
  }
  return true;
}

bool IsPort(std::string_view port) {
  if (port.empty()) return true;  // "host:" means the default port
  // Five digits keep value at 99999 or less, so it cannot overflow before the range check.
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

std::string LowerCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// host equals base or is a subdomain of it. A numeric address has no
// subdomains ("1.10.0.0.1" is no part of "10.0.0.1").
bool IsHostOrSubdomain(std::string_view host, std::string_view base) {
  if (host == base) return true;
  if (base.empty() || base.front() == '[' || IsNumericHost(base)) return false;
  // With base "example.com" (11 characters), "play.example.com" (16) has the same tail and a '.'
  // at index 4, so it matches. "badexample.com" (14) has the same tail but a 'd' at index 2, so it
  // does not.
  return host.size() > base.size() + 1 && host.substr(host.size() - base.size()) == base &&
         host[host.size() - base.size() - 1] == '.';
}

}  // namespace

bool IsWebLink(std::string_view url) {
  const size_t hostStart = WebSchemeLength(url);
  if (hostStart == 0 || hostStart >= url.size()) return false;
  const char first = url[hostStart];
  // Any of these ends the authority at once, which leaves no host.
  if (first == '/' || first == '\\' || first == '?' || first == '#') return false;
  for (char c : url) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
    // taken for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string AsciiUrl(std::u16string_view url) {
  // Starts as all 0x80, and only ASCII is written over it. Each UTF-16 unit gives one byte, so a
  // surrogate pair becomes two.
  std::string out(url.size(), '\x80');
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] < 0x80) out[i] = static_cast<char>(url[i]);
  }
  return out;
}

bool ParseWebHost(std::string_view url, std::string& host) {
  // Cleared first, so the caller gets an empty host whenever the result is false.
  host.clear();
  const size_t start = WebSchemeLength(url);
  if (start == 0) return false;
  std::string_view authority = url.substr(start);
  // The authority is cut off before '@' is looked for: "one.test/@two.test" after the scheme must
  // give one.test, not two.test. A backslash ends it too, as browsers treat it like '/' in web
  // addresses.
  const size_t end = authority.find_first_of("/\\?#");
  if (end != std::string_view::npos) authority = authority.substr(0, end);
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);

  std::string_view name = authority;
  std::string_view port;
  // An IPv6 literal has colons of its own, so the port is looked for only after the bracket:
  // "[::1]:8080" gives name "[::1]" and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    name = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
    }
  } else {
    // The first colon splits, so "a:1:2" gives the port "1:2", which IsPort refuses.
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      name = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
  }
  if (!IsPort(port)) return false;
  std::string lowered = LowerCopy(name);
  // Both checks accept only lower-case letters, hence the copy before them. Percent signs and the
  // 0x80 bytes of AsciiUrl fail here.
  if (!IsHostName(lowered) && !IsIpv6Literal(lowered)) return false;
  host = std::move(lowered);
  return true;
}

std::vector<std::string> ParseBridgeHosts(std::string_view list, std::vector<std::string>* rejected) {
  std::vector<std::string> hosts;
  size_t i = 0;
  while (i < list.size()) {
    const size_t begin = list.find_first_not_of(" \t,", i);
    if (begin == std::string_view::npos) break;
    size_t end = list.find_first_of(" \t,", begin);
    if (end == std::string_view::npos) end = list.size();
    std::string entry = LowerCopy(list.substr(begin, end - begin));
    const std::string_view name = entry.compare(0, 2, "*.") == 0 ? std::string_view(entry).substr(2) : entry;
    if (IsHostName(name) && !(name.size() < entry.size() && IsNumericHost(name))) {
      hosts.push_back(std::move(entry));
    } else if (rejected) {
      // Reported in its original spelling, not lower-cased.
      rejected->push_back(std::string(list.substr(begin, end - begin)));
    }
    i = end;
  }
  return hosts;
}

BridgePolicy::BridgePolicy(std::string_view gameUrl, std::string_view bridgeHosts)
    : m_listed(ParseBridgeHosts(bridgeHosts)) {
  ParseWebHost(gameUrl, m_gameHost);
  m_httpsOnly = StartsWithNoCase(gameUrl, "https://");
}

bool BridgePolicy::AllowsHost(std::string_view host) const {
  if (host.empty()) return false;
  if (!m_gameHost.empty() && IsHostOrSubdomain(host, m_gameHost)) return true;
  for (const std::string& entry : m_listed) {
    if (entry.compare(0, 2, "*.") == 0) {
      const std::string_view domain = std::string_view(entry).substr(2);
      // "*.example.com" covers play.example.com but not example.com itself, which needs its own
      // entry. A plain entry matches exactly, while the game host also brings in its subdomains.
      if (host.size() > domain.size() && IsHostOrSubdomain(host, domain) && host != domain) return true;
    } else if (host == entry) {
      return true;
    }
  }
  return false;
}

bool BridgePolicy::Allows(std::string_view documentUrl) const {
  if (m_httpsOnly && !StartsWithNoCase(documentUrl, "https://")) return false;
  std::string host;
  return ParseWebHost(documentUrl, host) && AllowsHost(host);
}
