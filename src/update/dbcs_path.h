// Walking Windows paths held as bytes in the system code page. In a
// double-byte code page the trail byte of a character may be 0x5C, the byte
// of '\'; such a byte is part of the character and never a separator. The
// walk and the lead-byte rule are those of config/gbk_text.h.
#pragma once

#include <string>

#include "config/gbk_text.h"

// Offset of the last '\' that is a character of its own, or npos.
size_t FindLastBackslash(const std::string& path, LeadBytePredicate isLead = IsGbkLeadByte);

// The text after the last '\' (the whole path when there is none).
std::string PathFileName(const std::string& path, LeadBytePredicate isLead = IsGbkLeadByte);

// The folder part of path (without the last '\'), or "" when there is none.
std::string PathFolder(const std::string& path, LeadBytePredicate isLead = IsGbkLeadByte);

// Whether two folder names name the same folder as far as their bytes tell:
// ASCII letters compared without regard to case (as Windows compares them),
// double-byte characters byte for byte (their trail bytes may look like
// letters, which no case rule may touch).
bool SameFolderName(const std::string& a, const std::string& b, LeadBytePredicate isLead = IsGbkLeadByte);
