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
