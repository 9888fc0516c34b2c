// Texts whose encoding is part of their type, for what the windows' portable
// controllers hand to their views and page hosts.
//
// The configuration (cg.txt), the hand-off's game URL and the payloads the
// game page sends are bytes in the players' code page: GBK on the machines we
// ship to, the system code page where the Windows client reads them. Pages
// and engines speak Unicode: UTF-16 (the Windows engines, and the bridge's
// decoded arguments) or UTF-8 (WebKit). A view or host converts a GbkText at
// one place of its own; nothing portable guesses an encoding from a
// std::string.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// Bytes in the players' code page (GBK; the system code page on Windows).
struct GbkText {
  std::string bytes;

  GbkText() = default;
  explicit GbkText(std::string b) : bytes(std::move(b)) {}
  const char* c_str() const { return bytes.c_str(); }
  bool empty() const { return bytes.empty(); }
};

inline bool operator==(const GbkText& a, const GbkText& b) { return a.bytes == b.bytes; }
inline bool operator!=(const GbkText& a, const GbkText& b) { return !(a == b); }
