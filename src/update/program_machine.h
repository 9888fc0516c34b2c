// Whether a downloaded build is a program for the machine the running build
// is on. A signed build for another platform (the operator's Windows build
// served at the Linux URL, say) reads and verifies like any other; installed,
// it would leave the player with a launcher that cannot start.
#pragma once

#include <cstddef>
#include <cstdint>

// How much of the start of each file SameElfMachine needs: ELF's e_ident
// (magic, class, byte order, version) and e_machine at offset 18.
constexpr size_t kProgramHeadBytes = 20;

// How much of the start of each file the swaps read for SameProgramMachine:
// enough for the PE headers of any ordinary linker (e_lfanew is 0x80 for
// mingw's and the MSVC linker's stubs); an image whose headers lie further in
// is not one of ours.
constexpr size_t kProgramHeadReadBytes = 1024;

// True when `own` starts like an ELF image and `other` has the same magic,
// class, byte order, header version and machine. Either shorter than
// kProgramHeadBytes: false.
bool SameElfMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize);

// True when `own` and `other` are PE images for the same machine with the
// same optional header (PE32 or PE32+; ReadPeKind). Either unreadable as PE:
// false.
bool SamePeMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize);

// The rule of the swap, for whichever kind of program `own` (the running
// build, or the build a dry run stands in for) is: SameElfMachine for an ELF
// image, SamePeMachine for a PE one; anything else: false.
bool SameProgramMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize);
