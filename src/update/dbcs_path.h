// Walking Windows paths held as bytes in the system code page. In a
// double-byte code page the trail byte of a character may be 0x5C, the byte
// of '\'; such a byte is part of the character and never a separator. Every
// walk therefore starts at the first byte and lets a lead byte take the byte
// after it along, since a trail byte read on its own may look like anything.
#pragma once

#include <string>

// Whether a byte starts a double-byte character. The portable default is the
// rule of code page 936 (GBK, the code page of the machines we ship to):
// 0x81..0xFE. Win32 callers may pass a predicate over IsDBCSLeadByte so that
// the system's actual code page decides.
using LeadBytePredicate = bool (*)(unsigned char);
bool IsGbkLeadByte(unsigned char byte);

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
