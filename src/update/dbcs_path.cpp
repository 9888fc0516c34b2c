/*
 * Splits and compares paths bytewise, with isLead deciding which bytes open a two-byte character.
 * Name and folder are both cut at the offset from FindLastBackslash, so they agree on the
 * separator.
 */
#include "update/dbcs_path.h"

size_t FindLastBackslash(const std::string& path, LeadBytePredicate isLead) {
  return FindLastSingleByte(path, '\\', isLead);
}

std::string PathFileName(const std::string& path, LeadBytePredicate isLead) {
  const size_t slash = FindLastBackslash(path, isLead);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathFolder(const std::string& path, LeadBytePredicate isLead) {
  const size_t slash = FindLastBackslash(path, isLead);
  // A root's backslash is dropped too: "C:\a.exe" gives "C:".
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool SameFolderName(const std::string& a, const std::string& b, LeadBytePredicate isLead) {
  // Equal sizes let i index both strings below.
  if (a.size() != b.size()) return false;
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // A lead byte that ends the name has no trail byte to compare and never matches.
    if (isLead(x)) {
      // A double-byte character: both bytes as they are.
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (lower(x) != lower(y)) return false;
  }
  return true;
}
