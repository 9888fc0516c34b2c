// A downloaded build must be a program for the running build's machine.
#include "update/program_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first bytes of an ELF header: magic, class, byte order, version, then
// padding up to e_type and e_machine.
std::vector<uint8_t> ElfHead(uint8_t elfClass, uint8_t byteOrder, uint16_t machine) {
  std::vector<uint8_t> head(kProgramHeadBytes, 0);
  head[0] = 0x7F;
  head[1] = 'E';
  head[2] = 'L';
  head[3] = 'F';
  head[4] = elfClass;
  head[5] = byteOrder;
  head[6] = 1;
  head[16] = 2;  // ET_EXEC
  head[18] = static_cast<uint8_t>(machine & 0xFF);
  head[19] = static_cast<uint8_t>(machine >> 8);
  return head;
}

constexpr uint16_t kX86_64 = 62;
constexpr uint16_t kAarch64 = 183;

struct Case {
  const char* what;
  std::vector<uint8_t> own;
  std::vector<uint8_t> other;
  bool same;
};

TEST(SameElfMachine, TellsWhetherTheDownloadRunsHere) {
  std::vector<uint8_t> windows(kProgramHeadBytes, 0);
  windows[0] = 'M';
  windows[1] = 'Z';
  const std::vector<uint8_t> x64 = ElfHead(2, 1, kX86_64);
  const std::vector<uint8_t> shortHead(x64.begin(), x64.end() - 1);
  std::vector<uint8_t> otherVersion = x64;
  otherVersion[6] = 2;
  const Case cases[] = {
      {"the same machine", x64, x64, true},
      {"another machine", x64, ElfHead(2, 1, kAarch64), false},
      {"32-bit build for a 64-bit one", x64, ElfHead(1, 1, kX86_64), false},
      {"big-endian build", x64, ElfHead(2, 2, kX86_64), false},
      {"another header version", x64, otherVersion, false},
      {"a Windows build", x64, windows, false},
      {"a download shorter than the header", x64, shortHead, false},
      {"the running file unreadable as ELF", windows, windows, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SameElfMachine(c.own.data(), c.own.size(), c.other.data(), c.other.size()), c.same);
  }
  EXPECT_FALSE(SameElfMachine(nullptr, 0, x64.data(), x64.size()));
}

}  // namespace
