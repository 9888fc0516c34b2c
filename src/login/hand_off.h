// The login page hands the game over by navigating to a URL that carries the
// configured gameheader text. The login controls convert each URL their first
// browser is about to open to the system code page and ask this function.
#pragma once

#include <string>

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
