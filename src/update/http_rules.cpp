#include "update/http_rules.h"

#include "config/gbk_text.h"

namespace {

bool StartsWithNoCase(const std::string& text, const char* lowerPrefix) {
  size_t i = 0;
  for (; lowerPrefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerPrefix[i]) return false;
  }
  return true;
}

}  // namespace

RedirectVerdict JudgeRedirect(const std::string& from, const std::string& to) {
  const bool toHttps = StartsWithNoCase(to, "https://");
  if (!toHttps && !StartsWithNoCase(to, "http://")) return RedirectVerdict::NotWeb;
  if (StartsWithNoCase(from, "https://") && !toHttps) return RedirectVerdict::Downgrade;
  return RedirectVerdict::Follow;
}

bool IsRedirectStatus(unsigned long long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

uint32_t NextReadSize(uint64_t received, uint64_t limit, uint32_t block) {
  if (received > limit || block == 0) return 0;
  const uint64_t left = limit - received;  // still allowed; one more shows a longer body
  return left < block ? static_cast<uint32_t>(left + 1) : block;
}

std::string HttpUserAgent(std::string_view executablePath, bool (*isLeadByte)(unsigned char)) {
  return isLeadByte ? ExecutableStem(executablePath, isLeadByte) : ExecutableStem(executablePath);
}

std::string DescribeFetchFailure(const FetchFailure& failure) {
  // In the order of FetchError.
  static const char* const kPhrases[] = {
      "fetched",
      "no http:// or https:// URL",
      "cannot connect",
      "no answer in time",
      "the server's certificate was refused",
      "the answer is not HTTP",
      "a redirect was refused",
      "HTTP status ",
      "longer than its limit",
      "the transfer broke off",
      "the local file could not be written",
      "stopped",
  };
  static_assert(sizeof(kPhrases) / sizeof(kPhrases[0]) == static_cast<size_t>(FetchError::Cancelled) + 1,
                "a phrase for each error");
  const size_t at = static_cast<size_t>(failure.error);
  std::string text = at < sizeof(kPhrases) / sizeof(kPhrases[0]) ? kPhrases[at] : "failed";
  if (failure.error == FetchError::Status) return text + std::to_string(failure.status);
  if (!failure.detail.empty()) text += " (" + failure.detail + ")";
  return text;
}
