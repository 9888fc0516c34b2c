// `pack` and `list` on the Linux launcher: ELF images, 64- and 32-bit, get
// their archive where the launcher's own overlay rule looks for it, exactly
// as launcher.exe does; damaged ELF files are refused with a reason and
// nothing is written.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "commands.h"
#include "config/launcher_config.h"
#include "config/overlay.h"
#include "elf_image_for_tests.h"
#include "pack_test_support.h"

namespace {

// Header, program headers, two loaded segments, a .bss without file bytes
// and the section header table last, as linkers lay an executable out.
TestElfLayout LinuxLike(bool wide) {
  TestElfLayout l;
  l.wide = wide;
  l.machine = wide ? 62 : 3;
  l.phoff = 64;
  l.segments = {{0, 0x800}, {0x800, 0x400}};
  l.shoff = 0xD00;
  l.sections = {{0, 0, 0}, {0x100, 0x700}, {0x800, 0x400}, {0xC00, 0x10000, 8}, {0xC00, 0xF0}};
  return l;
}

class ElfPackTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteGoodSkin(Skin()); }
  std::string Skin() const { return m_dir / "skin"; }
  std::string Exe() const { return m_dir / "launcher"; }
  std::string Out() const { return m_dir / "branded"; }

  int Pack(const std::string& exe, const std::string& out) {
    PackOptions options;
    options.exePath = exe;
    options.skinDir = Skin();
    options.outPath = out;
    m_output = CommandOutput{};
    return RunPackCommand(options, m_output);
  }

  ScratchDir m_dir;
  CommandOutput m_output;
};

// What the launcher's start-up reads from a packed image.
void ExpectLauncherReadsSkin(const std::vector<uint8_t>& packed, uint64_t imageEnd) {
  EXPECT_EQ(FindOverlayStart(packed.data(), packed.size()), imageEnd);
  LauncherConfig config;
  ASSERT_EQ(config.OpenArchiveImage(packed.data(), packed.size()), LauncherConfig::ArchiveOpenResult::Ok);
  EXPECT_TRUE(config.LoadAndParseConfig());
  EXPECT_EQ(config.GetSettings().title, "Test Game");
}

TEST_F(ElfPackTest, PacksAndListsBothClassesAndReplacesAnEarlierSkin) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "ELF64" : "ELF32");
    const std::vector<uint8_t> image = BuildTestElfImage(LinuxLike(wide));
    WriteBytes(Exe(), image);
    ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.err;
    const std::vector<uint8_t> packed = ReadBytes(Out());
    ASSERT_GT(packed.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), packed.begin()));
    ExpectLauncherReadsSkin(packed, image.size());

    CommandOutput list;
    ASSERT_EQ(RunListCommand(Out(), list), 0) << list.err;
    const std::string kind = wide ? "(ELF64 x86-64)" : "(ELF32 i386)";
    EXPECT_NE(list.out.find(std::to_string(image.size()) + " bytes of executable " + kind), std::string::npos)
        << list.out;
    // A Linux executable has no Authenticode table to report.
    EXPECT_EQ(list.out.find("code signature"), std::string::npos) << list.out;

    // Branding the branded file again replaces its skin, not appends to it.
    ASSERT_EQ(Pack(Out(), Out() + "2"), 0) << m_output.err;
    EXPECT_NE(m_output.out.find("replaced " + std::to_string(packed.size() - image.size())),
              std::string::npos)
        << m_output.out;
    EXPECT_EQ(ReadBytes(Out() + "2"), packed);
  }
}

#ifdef __linux__
// A real executable from this machine's linker: this test program.
TEST_F(ElfPackTest, PacksARealExecutable) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  const std::vector<uint8_t> self((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(self.size(), 1000u);
  WriteBytes(Exe(), self);
  ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.err;
  ExpectLauncherReadsSkin(ReadBytes(Out()), self.size());
}
#endif

struct BadElf {
  const char* name;
  std::vector<uint8_t> (*make)();
  const char* reason;
};

void PrintTo(const BadElf& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> Good() { return BuildTestElfImage(LinuxLike(true)); }

const BadElf kBadElves[] = {
    {"UnknownClass",
     [] {
       auto v = Good();
       v[4] = 3;
       return v;
     },
     "unknown class"},
    {"BigEndian",
     [] {
       auto v = Good();
       v[5] = 2;
       return v;
     },
     "big-endian"},
    {"HeaderCut",
     [] {
       auto v = Good();
       v.resize(40);
       return v;
     },
     "ELF header is cut short"},
    {"OddEntrySize",
     [] {
       auto v = Good();
       v[ElfShentsizeField(true)] = 63;
       return v;
     },
     "unusual entry size"},
    {"SectionTableOutside",
     [] {
       auto v = Good();
       v.resize(0xD00 + 64 * 3);
       return v;
     },
     "header table runs past"},
    {"SegmentCutShort",
     [] {
       TestElfLayout l = LinuxLike(true);
       l.segments.push_back({0x1000, 0x800});
       auto v = BuildTestElfImage(l);
       v.resize(0x1100);
       return v;
     },
     "segment or section runs past"},
    {"Relocatable",
     [] {
       TestElfLayout l = LinuxLike(true);
       l.type = 1;
       return BuildTestElfImage(l);
     },
     "not an executable (type 1)"},
};

class ElfPackBadInput : public ElfPackTest, public ::testing::WithParamInterface<BadElf> {};

TEST_P(ElfPackBadInput, IsRefusedWithExitTwoAndNothingWritten) {
  WriteBytes(Exe(), GetParam().make());
  EXPECT_EQ(Pack(Exe(), Out()), 2);
  EXPECT_FALSE(FileExists(Out()));
  EXPECT_NE(m_output.err.find(GetParam().reason), std::string::npos) << m_output.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ElfPackBadInput, ::testing::ValuesIn(kBadElves),
                         [](const ::testing::TestParamInfo<BadElf>& info) { return info.param.name; });

}  // namespace
