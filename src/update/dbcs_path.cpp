#include "update/dbcs_path.h"

bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

size_t FindLastBackslash(const std::string& path, LeadBytePredicate isLead) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (isLead(byte)) {
      ++i;  // the trail byte (if any) belongs to this character
    } else if (byte == '\\') {
      last = i;
    }
  }
  return last;
}

std::string PathFileName(const std::string& path, LeadBytePredicate isLead) {
  const size_t slash = FindLastBackslash(path, isLead);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
