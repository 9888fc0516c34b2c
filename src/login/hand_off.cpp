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
  gameUrl = std::move(candidate);
  return true;
}
