// The login page hands the game over by navigating to a URL that carries the
// configured gameheader text. LoginController (login_controller.h) asks these
// rules of each URL the first page area is about to open, as its engine
// reports it (the system control's converted to the system code page).
#pragma once

#include <string>
#include <string_view>

#include "browser/web_origin.h"

// Looks for the first occurrence of gameHeader in url, byte for byte and case
// sensitive. None: false. At the very start: the game URL is the rest of url
// after the header. Anywhere else: the game URL is url unchanged. An empty
// header matches at the start of every URL, so the whole URL is the game URL.
bool MatchGameHeader(const std::string& url, const std::string& gameHeader, std::string& gameUrl);

// The hand-off as the login window applies it: the header matches and what
// it yields is a web page (IsWebLink). Anything else (javascript:, file:,
// res:, about:, a UNC path, nothing at all) opens no game window: the game
// window's browser would run or open it with the player's rights and give it
// the script bridge.
bool HandOffGameUrl(const std::string& url, const std::string& gameHeader, std::string& gameUrl);

// A browser engine that parses URLs before it reports them (WebKit) writes
// every scheme in lower case, so a header that begins with a scheme of its
// own in capitals ("Launcher-Game:") would never be found in what it reports.
// This is the header as such an engine would write it: a leading scheme (a
// letter, then letters, digits, '+', '-' or '.', up to the first ':') in
// lower case; the rest, and a header that starts with no scheme, unchanged.
std::string HeaderWithParsedScheme(const std::string& gameHeader);

// Which pages may hand the game over, and where to. A page that only sits in
// the login page (an ad, a widget of another host) must not choose the game:
// the game window gives its page the script bridge, the player's hardware
// address and external IP among its answers.
//
//   - the top document of the login area may always hand over (a hand-off
//     is what it is for);
//   - a frame only when the document that hands over (on Windows the
//     frame's own document; on Linux the document that started the
//     navigation, which for a frame navigating itself is the same) lies on
//     the login page's host, one of its subdomains, or a host of [global]
//     bridgeHosts, the operator's list of its own hosts (BridgePolicy with
//     the login URL in the game URL's place: an https login page counts
//     https documents only);
//   - and, when [global] handOffHosts lists any entry, only to a game URL on
//     one of those hosts (same syntax as bridgeHosts). Set but with no
//     usable entry, it refuses every game: an operator who meant to close
//     the hand-off must not find it open.
class HandOffPolicy {
 public:
  HandOffPolicy() = default;
  HandOffPolicy(std::string_view loginUrl, std::string_view bridgeHosts, std::string_view handOffHosts);

  // documentUrl may hand over from a frame.
  bool AllowsFrameDocument(std::string_view documentUrl) const { return m_own.Allows(documentUrl); }
  // A hand-off may lead to gameUrl.
  bool AllowsGame(std::string_view gameUrl) const;

 private:
  BridgePolicy m_own;
  BridgePolicy m_targets;  // no game host of its own: only the listed hosts
  bool m_anyTarget = true;
};
