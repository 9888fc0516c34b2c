// Walking texts held as bytes in the system code page (GBK on the machines
// we ship to): configuration values, paths, tray tips. In a double-byte code
// page a character is a lead byte and the byte after it, and that second
// byte may look like anything from 0x40 on, '\' (0x5C) included; so every
// walk starts at the first byte and lets a lead byte take the next byte
// along, never searching backwards.
//
// The second byte is taken whatever it is, as the system's own functions
// take it (CharNextA, MultiByteToWideChar): a lead byte followed by a byte
// that no character of the code page has is still read as one (unknown)
// character there, so a cut between the two would leave half of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether a byte starts a double-byte character. The portable default is the
// rule of code page 936: 0x81..0xFE. Win32 callers that must follow the
// system's actual code page pass a predicate over IsDBCSLeadByte instead.
using LeadBytePredicate = bool (*)(unsigned char);
bool IsGbkLeadByte(unsigned char byte);

// Bytes in the character that starts at `at`: 2 for a lead byte with a byte
// after it, else 1.
size_t CharacterLength(std::string_view text, size_t at, LeadBytePredicate isLead = IsGbkLeadByte);

// The longest start of text that has at most `limit` bytes and does not end
// inside a character.
std::string CutText(std::string_view text, size_t limit, LeadBytePredicate isLead = IsGbkLeadByte);

// Offset of the last `c` that is a character of its own (not the second
// byte of a double-byte character), or npos.
size_t FindLastSingleByte(std::string_view text, char c, LeadBytePredicate isLead = IsGbkLeadByte);

// The file name of a Windows path without its folder and its last extension:
// "C:\a.b\Game.Client.exe" gives "Game.Client", ".exe" gives "". Neither a '\'
// nor a '.' inside a double-byte character counts.
std::string ExecutableStem(std::string_view path, LeadBytePredicate isLead = IsGbkLeadByte);
