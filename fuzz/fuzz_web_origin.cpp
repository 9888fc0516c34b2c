// The script bridge's origin rule over arbitrary text: the URL the game
// window was opened on, the bridgeHosts setting and a document's URL (the
// input holds the three, split at its first two NUL bytes).
//
// Checked: a host read from a URL is lower case and holds nothing that
// could smuggle another host past a comparison ('@', '/', '%', blanks,
// control or non-ASCII bytes, empty labels); reading it again from a plain
// URL gives it back, whatever the letter case of the original; a listed
// entry is a host name or "*." and one; and a document the policy allows is
// served from the game's host, one of its subdomains or a host the list
// names, while the game page itself is always allowed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/web_origin.h"
#include "fuzz_check.h"

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool HasBlankOrControl(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// The shape every host ParseWebHost gives must have.
void CheckHostShape(const std::string& host) {
  FUZZ_CHECK(!host.empty());
  const bool ipv6 = host.front() == '[';
  if (ipv6) FUZZ_CHECK(host.size() >= 3 && host.back() == ']');
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte < 0x7F);
    FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    FUZZ_CHECK(c != '@' && c != '/' && c != '\\' && c != '%' && c != '?' && c != '#');
    FUZZ_CHECK(ipv6 || c != ':');
  }
  if (!ipv6) {
    FUZZ_CHECK(host.front() != '.' && host.back() != '.');
    FUZZ_CHECK(host.find("..") == std::string::npos);
  }
}

// Reads url's host and checks what ParseWebHost promises about it.
bool HostOf(std::string_view url, std::string& host) {
  const bool parsed = ParseWebHost(url, host);
  if (!parsed) {
    FUZZ_CHECK(host.empty());
    return false;
  }
  CheckHostShape(host);
  std::string again;
  FUZZ_CHECK(ParseWebHost("http://" + host + "/", again) && again == host);
  FUZZ_CHECK(ParseWebHost(Upper(url), again) && again == host);
  // A URL with a host and nothing blank in it is a link the shell may open.
  if (!HasBlankOrControl(url)) FUZZ_CHECK(IsWebLink(url));
  return true;
}

size_t CountEntries(std::string_view list) {
  size_t count = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const bool separator = list[i] == ' ' || list[i] == '\t' || list[i] == ',';
    const bool previousSeparator = i == 0 || list[i - 1] == ' ' || list[i - 1] == '\t' || list[i - 1] == ',';
    if (!separator && previousSeparator) ++count;
  }
  return count;
}

std::vector<std::string> CheckList(std::string_view list) {
  std::vector<std::string> rejected;
  const std::vector<std::string> listed = ParseBridgeHosts(list, &rejected);
  FUZZ_CHECK(listed.size() + rejected.size() == CountEntries(list));
  FUZZ_CHECK(ParseBridgeHosts(list).size() == listed.size());
  for (const std::string& entry : rejected) FUZZ_CHECK(list.find(entry) != std::string_view::npos);
  for (const std::string& entry : listed) {
    const bool wildcard = entry.compare(0, 2, "*.") == 0;
    const std::string name = wildcard ? entry.substr(2) : entry;
    std::string host;
    FUZZ_CHECK(HostOf("https://" + name, host) && host == name);
    FUZZ_CHECK(name.front() != '[');
  }
  return listed;
}

bool ListNames(const std::vector<std::string>& listed, const std::string& host) {
  for (const std::string& entry : listed) {
    if (entry.compare(0, 2, "*.") == 0 ? EndsWith(host, entry.substr(1)) : host == entry) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\0');
  const size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  const std::string_view gameUrl = input.substr(0, first);
  const std::string_view list =
      first == std::string_view::npos ? std::string_view() : input.substr(first + 1, second - first - 1);
  const std::string_view documentUrl =
      second == std::string_view::npos ? std::string_view() : input.substr(second + 1);

  (void)IsWebLink(documentUrl);
  std::string gameHost;
  const bool gameParsed = HostOf(gameUrl, gameHost);
  const std::vector<std::string> listed = CheckList(list);
  const BridgePolicy policy(gameUrl, list);
  if (gameParsed) FUZZ_CHECK(policy.Allows(gameUrl));
  for (const std::string& entry : listed) {
    if (entry.compare(0, 2, "*.") != 0) FUZZ_CHECK(policy.AllowsHost(entry));
    if (entry.compare(0, 2, "*.") == 0) FUZZ_CHECK(policy.Allows("https://a" + entry.substr(1) + "/"));
  }

  std::string documentHost;
  const bool documentParsed = HostOf(documentUrl, documentHost);
  const bool allowed = policy.Allows(documentUrl);
  if (!allowed) return 0;
  FUZZ_CHECK(documentParsed && policy.AllowsHost(documentHost));
  const bool gameOrSubdomain =
      gameParsed && (documentHost == gameHost || EndsWith(documentHost, "." + gameHost));
  FUZZ_CHECK(gameOrSubdomain || ListNames(listed, documentHost));
  return 0;
}
