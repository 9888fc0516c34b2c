#include "update/update_log.h"

namespace {

// value as at least `width` decimal digits (no printf: its implementation
// would be the biggest part of the log in the Windows client).
void PutNumber(std::string& out, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string UpdateLogLine(const LogTime& time, std::string_view text) {
  std::string line;
  PutNumber(line, time.year, 4);
  line += '-';
  PutNumber(line, time.month, 2);
  line += '-';
  PutNumber(line, time.day, 2);
  line += 'T';
  PutNumber(line, time.hour, 2);
  line += ':';
  PutNumber(line, time.minute, 2);
  line += ':';
  PutNumber(line, time.second, 2);
  line += "Z ";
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
