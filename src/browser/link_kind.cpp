#include "browser/link_kind.h"

#include <string>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool HasBlankOrControl(std::string_view url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// The scheme in lower case; empty when url starts with none.
std::string SchemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !IsLetter(url[0])) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!IsSchemeChar(c)) return {};
    scheme += Lower(c);
  }
  return scheme;
}

// about:blank and about:srcdoc, with or without a query or fragment.
bool IsInPageAbout(std::string_view rest) {
  const size_t end = rest.find_first_of("?#");
  std::string page;
  for (char c : rest.substr(0, end)) page += Lower(c);
  return page == "blank" || page == "srcdoc";
}

}  // namespace

LinkKind ClassifyLink(std::string_view url) {
  const std::string scheme = SchemeOf(url);
  if (scheme.empty()) return LinkKind::Refused;
  if (scheme == "http" || scheme == "https") return LinkKind::Web;
  if (scheme == "about") {
    return IsInPageAbout(url.substr(6)) ? LinkKind::InPage : LinkKind::Refused;
  }
  if (scheme == "data" || scheme == "blob" || scheme == "javascript") return LinkKind::InPage;
  static const char* const kRefused[] = {"file", "webkit", "resource", "view-source", "inspector",
                                         "res",  "mk",     "ms-its",   "its",         "vbscript"};
  for (const char* refused : kRefused) {
    if (scheme == refused) return LinkKind::Refused;
  }
  // Only what leaves the engine is read strictly: a data: frame may well hold
  // blanks.
  return HasBlankOrControl(url) ? LinkKind::Refused : LinkKind::External;
}
