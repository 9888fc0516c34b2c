// Whether a downloaded build is a program for the machine the running build
// is on. A signed build for another platform (the operator's Windows build
// served at the Linux URL, say) reads and verifies like any other; installed,
// it would leave the player with a launcher that cannot start.
#pragma once

#include <cstddef>
#include <cstdint>

// How much of the start of each file the comparison reads: ELF's e_ident
// (magic, class, byte order, version) and e_machine at offset 18.
constexpr size_t kProgramHeadBytes = 20;

// True when `own` starts like an ELF image and `other` has the same magic,
// class, byte order, header version and machine. Either shorter than
// kProgramHeadBytes: false.
bool SameElfMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize);
