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

std::string WithDetail(const char* what, const std::string& detail) {
  return detail.empty() ? std::string(what) : std::string(what) + " (" + detail + ")";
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
  switch (failure.error) {
    case FetchError::None: return "fetched";
    case FetchError::NotWebUrl: return WithDetail("no http:// or https:// URL", failure.detail);
    case FetchError::NoConnection: return WithDetail("cannot connect", failure.detail);
    case FetchError::TimedOut:
      return WithDetail(("no answer within " + std::to_string(kReceiveTimeoutMs / 1000) + " s").c_str(),
                        failure.detail);
    case FetchError::Certificate: return WithDetail("the server's certificate was refused", failure.detail);
    case FetchError::NotHttp: return WithDetail("the answer is not HTTP", failure.detail);
    case FetchError::Redirect: return WithDetail("a redirect was refused", failure.detail);
    case FetchError::Status: return "HTTP status " + std::to_string(failure.status);
    case FetchError::TooLarge: return WithDetail("longer than its limit", failure.detail);
    case FetchError::BrokeOff: return WithDetail("the transfer broke off", failure.detail);
    case FetchError::LocalFile: return WithDetail("the local file could not be written", failure.detail);
    case FetchError::Cancelled: return "stopped";
  }
  return "failed";
}
