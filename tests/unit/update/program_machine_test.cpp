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

// The start of a PE image: the DOS header's "MZ" and e_lfanew, then
// "PE\0\0", the file header (Machine first) and the optional header's magic.
std::vector<uint8_t> PeHead(uint16_t machine, uint16_t magic, uint32_t lfanew = 0x80) {
  std::vector<uint8_t> head(kProgramHeadReadBytes, 0);
  head[0] = 'M';
  head[1] = 'Z';
  for (int i = 0; i < 4; ++i) head[0x3C + i] = static_cast<uint8_t>(lfanew >> (8 * i));
  if (lfanew + 26 > head.size()) return head;
  head[lfanew] = 'P';
  head[lfanew + 1] = 'E';
  head[lfanew + 4] = static_cast<uint8_t>(machine & 0xFF);
  head[lfanew + 5] = static_cast<uint8_t>(machine >> 8);
  head[lfanew + 24] = static_cast<uint8_t>(magic & 0xFF);
  head[lfanew + 25] = static_cast<uint8_t>(magic >> 8);
  return head;
}

constexpr uint16_t kI386 = 0x14C;
constexpr uint16_t kAmd64 = 0x8664;
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;

TEST(SameProgramMachine, AWindowsBuildTakesOnlyAPeForItsOwnMachine) {
  const std::vector<uint8_t> pe32 = PeHead(kI386, kPe32);
  const std::vector<uint8_t> pe64 = PeHead(kAmd64, kPe32Plus);
  std::vector<uint8_t> elf = ElfHead(2, 1, kX86_64);
  elf.resize(kProgramHeadReadBytes);
  std::vector<uint8_t> noSignature = pe32;
  noSignature[0x81] = 'X';
  const std::vector<uint8_t> headersBeyond = PeHead(kI386, kPe32, kProgramHeadReadBytes - 25);
  const std::vector<uint8_t> cutBeforeMagic(pe32.begin(), pe32.begin() + 0x80 + 25);
  const Case cases[] = {
      {"PE32 for PE32", pe32, pe32, true},
      {"PE32+ for PE32+", pe64, pe64, true},
      {"PE32+ for PE32", pe32, pe64, false},
      {"PE32 for PE32+", pe64, pe32, false},
      {"an i386 machine with a PE32+ header", pe32, PeHead(kI386, kPe32Plus), false},
      {"an ARM64 PE32+", pe64, PeHead(0xAA64, kPe32Plus), false},
      {"a Linux build for a Windows one", pe32, elf, false},
      {"a Windows build for a Linux one", elf, pe32, false},
      {"a Linux build for a Linux one", elf, elf, true},
      {"no PE signature", pe32, noSignature, false},
      {"headers past the bytes read", pe32, headersBeyond, false},
      {"cut inside the optional header's magic", pe32, cutBeforeMagic, false},
      {"the running file unreadable", noSignature, pe32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SameProgramMachine(c.own.data(), c.own.size(), c.other.data(), c.other.size()), c.same);
  }
  EXPECT_FALSE(SameProgramMachine(pe32.data(), pe32.size(), nullptr, 0));
  EXPECT_FALSE(SameProgramMachine(nullptr, 0, pe32.data(), pe32.size()));
}

}  // namespace
