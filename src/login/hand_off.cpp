#include "login/hand_off.h"

bool MatchGameHeader(const std::string& url, const std::string& gameHeader, std::string& gameUrl) {
  const size_t at = url.find(gameHeader);
  if (at == std::string::npos) {
    return false;
  }
  gameUrl = at == 0 ? url.substr(gameHeader.size()) : url;
  return true;
}
