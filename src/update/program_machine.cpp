#include "update/program_machine.h"

#include <cstring>

#include "config/overlay.h"

bool SameElfMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize) {
  static const uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
  constexpr size_t kIdentCompared = 7;  // magic, class, byte order, version
  constexpr size_t kMachine = 18;       // e_machine, two bytes
  if (!own || !other || ownSize < kProgramHeadBytes || otherSize < kProgramHeadBytes) return false;
  // Only own is checked against the magic; the next comparison starts at byte 0, so other must
  // carry it too.
  return std::memcmp(own, kElfMagic, sizeof(kElfMagic)) == 0 &&
         std::memcmp(own, other, kIdentCompared) == 0 && own[kMachine] == other[kMachine] &&
         own[kMachine + 1] == other[kMachine + 1];
}

bool SamePeMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize) {
  PeKind ownKind;
  PeKind otherKind;
  return ReadPeKind(own, ownSize, ownKind) && ReadPeKind(other, otherSize, otherKind) &&
         ownKind.machine == otherKind.machine && ownKind.optionalMagic == otherKind.optionalMagic;
}

bool SameProgramMachine(const uint8_t* own, size_t ownSize, const uint8_t* other, size_t otherSize) {
  if (own != nullptr && ownSize >= 2 && own[0] == 'M' && own[1] == 'Z')
    return SamePeMachine(own, ownSize, other, otherSize);
  return SameElfMachine(own, ownSize, other, otherSize);
}
