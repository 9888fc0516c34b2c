#include "config/gbk_text.h"

bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

size_t CharacterLength(std::string_view text, size_t at, LeadBytePredicate isLead) {
  return isLead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

std::string CutText(std::string_view text, size_t limit, LeadBytePredicate isLead) {
  size_t kept = 0;
  while (kept < text.size()) {
    const size_t step = CharacterLength(text, kept, isLead);
    if (kept + step > limit) break;
    kept += step;
  }
  return std::string(text.substr(0, kept));
}

size_t FindLastSingleByte(std::string_view text, char c, LeadBytePredicate isLead) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharacterLength(text, i, isLead)) {
    // A lone lead byte at the end is half a character, not a `c`.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text[i] == c && !isLead(byte)) found = i;
  }
  return found;
}

std::string ExecutableStem(std::string_view path, LeadBytePredicate isLead) {
  const size_t slash = FindLastSingleByte(path, '\\', isLead);
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The name is walked on its own: it starts at a character boundary.
  return std::string(name.substr(0, FindLastSingleByte(name, '.', isLead)));
}
