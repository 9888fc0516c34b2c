// Which web addresses the client treats as pages, and which pages may use the
// game window's script bridge.
//
// The rules work on the URL text a browser reports for a document, so they
// stay strict: anything they cannot read with certainty (a host with percent
// escapes or non-ASCII bytes, a port that is not a number, a scheme other
// than http or https) is not a page the bridge answers. Refusing costs the
// operator nothing that a correctly written URL does not give back; accepting
// a misread host would hand the bridge to whoever wrote it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// An absolute web address: "http://" or "https://" (scheme in any letter
// case), a host, and no blank or control byte anywhere. Links that the client
// hands to the shell or to the game window must pass it: the shell would as
// readily start a local program or open a file.
bool IsWebLink(std::string_view url);

// A URL as reported by a browser (UTF-16) in bytes for the rules here:
// ASCII stays, every other character becomes the byte 0x80, which no host
// may hold. (A code-page conversion would "best fit" look-alikes such as a
// full-width letter onto ASCII and turn a foreign host into ours.)
std::string AsciiUrl(std::u16string_view url);

// The host of an absolute http or https URL, lower-cased: the authority ends
// at the first '/', '\', '?' or '#'; user information before the last '@' is
// dropped; a port must be decimal (at most 65535). Host names are letters,
// digits, '-' and '_' in dot-separated labels (no empty label); an IPv6
// literal keeps its brackets. False for anything else.
bool ParseWebHost(std::string_view url, std::string& host);

// A [global] bridgeHosts value: entries separated by blanks or commas, each a
// host name or "*.domain"; lower-cased. Entries that are not host names or
// wildcards are reported in `rejected` (when given) and left out.
std::vector<std::string> ParseBridgeHosts(std::string_view list,
                                          std::vector<std::string>* rejected = nullptr);

// The pages whose calls the script bridge honours: documents served over
// http or https from the host of the URL the game window was opened on or
// one of its subdomains, or from a host the operator listed. A game opened
// over https counts https documents only: an http one, even on the game's
// own host, is whatever anyone on the player's network chose to serve.
class BridgePolicy {
 public:
  BridgePolicy() = default;
  BridgePolicy(std::string_view gameUrl, std::string_view bridgeHosts);

  bool Allows(std::string_view documentUrl) const;
  // The same rule for a host already parsed (lower case).
  bool AllowsHost(std::string_view host) const;

 private:
  std::string m_gameHost;             // empty when the game URL has no readable host
  std::vector<std::string> m_listed;  // exact hosts and "*.domain" entries
  bool m_httpsOnly = false;           // the game URL is https
};
