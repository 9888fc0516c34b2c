#include "login/hand_off.h"

#include <utility>

#include "browser/web_origin.h"

bool MatchGameHeader(const std::string& url, const std::string& gameHeader, std::string& gameUrl) {
  const size_t at = url.find(gameHeader);
  if (at == std::string::npos) {
    return false;
  }
  gameUrl = at == 0 ? url.substr(gameHeader.size()) : url;
  return true;
}

bool HandOffGameUrl(const std::string& url, const std::string& gameHeader, std::string& gameUrl) {
  std::string candidate;
  if (!MatchGameHeader(url, gameHeader, candidate) || !IsWebLink(candidate)) return false;
  // Written only after both tests pass, so a refused URL leaves the caller's gameUrl as it was.
  gameUrl = std::move(candidate);
  return true;
}

std::string HeaderWithParsedScheme(const std::string& gameHeader) {
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto isSchemeChar = [&](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  if (gameHeader.empty() || !isLetter(gameHeader[0])) return gameHeader;
  size_t end = 1;
  while (end < gameHeader.size() && isSchemeChar(gameHeader[end])) ++end;
  // "Launcher-Game" without a colon comes back unchanged; "Launcher-Game:Go" becomes
  // "launcher-game:Go".
  if (end == gameHeader.size() || gameHeader[end] != ':') return gameHeader;
  std::string parsed = gameHeader;
  for (size_t i = 0; i < end; ++i) {
    if (parsed[i] >= 'A' && parsed[i] <= 'Z') parsed[i] = static_cast<char>(parsed[i] - 'A' + 'a');
  }
  return parsed;
}

HandOffPolicy::HandOffPolicy(std::string_view loginUrl, std::string_view bridgeHosts,
                             std::string_view handOffHosts)
    : m_own(loginUrl, bridgeHosts),
      m_targets(std::string_view(), handOffHosts),
      m_anyTarget(handOffHosts.find_first_not_of(" \t,") == std::string_view::npos) {}

bool HandOffPolicy::AllowsGame(std::string_view gameUrl) const {
  return m_anyTarget || m_targets.Allows(gameUrl);
}
