#include "update/update_log.h"

#include <cstdio>

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), after Howard
// Hinnant's days_from_civil inverse.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string UpdateLogLine(int64_t unixSeconds, std::string_view text) {
  int64_t days = unixSeconds / 86400;
  int64_t seconds = unixSeconds % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  char stamp[48];
  std::snprintf(stamp, sizeof(stamp), "%04lld-%02u-%02uT%02u:%02u:%02uZ ", static_cast<long long>(year), month,
                day, static_cast<unsigned>(seconds / 3600), static_cast<unsigned>(seconds / 60 % 60),
                static_cast<unsigned>(seconds % 60));
  std::string line(stamp);
  const std::string_view kept = text.substr(0, kUpdateLogLineTextBytes);
  for (const char c : kept) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  line += '\n';
  return line;
}

std::string AppendToBoundedLog(std::string_view existing, std::string_view line, size_t maxBytes) {
  if (existing.size() + line.size() <= maxBytes) return std::string(existing) + std::string(line);
  const size_t room = maxBytes / 2 > line.size() ? maxBytes / 2 - line.size() : 0;
  // The newest lines that fit in room, starting after a line end.
  size_t from = existing.size() > room ? existing.size() - room : 0;
  if (from > 0) {
    const size_t end = existing.find('\n', from - 1);
    from = end == std::string_view::npos ? existing.size() : end + 1;
  }
  std::string kept(existing.substr(from));
  kept.append(line.substr(0, maxBytes));
  return kept;
}

std::string UpdateLogPath(const std::string& base, const std::string& name, char sep) {
  return base + sep + "launcher" + sep + name + sep + "update.log";
}
