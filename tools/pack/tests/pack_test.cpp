// `pack` and `list` on synthetic PE images: the archive must land where the
// launcher looks for it, read back byte for byte, replace an earlier one,
// and nothing may be written when the input or the skin is not fit.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands.h"
#include "config/launcher_config.h"
#include "file_io.h"
#include "pack_test_support.h"
#include "packing.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch folder with a good skin and a PE32 image of two sections, and
// states only what it changes before calling Pack(). SetUp() has already written the executable
// when the test body runs, so a test that alters m_spec must write Exe() again.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGoodSkin(Skin());
    WriteBytes(Exe(), BuildPeImage(m_spec));
  }
  std::string Skin() const { return m_dir / "skin"; }
  std::string Exe() const { return m_dir / "launcher.exe"; }
  std::string Out() const { return m_dir / "out.exe"; }

  // Runs the command in-process and returns its exit code. m_output starts empty on each call, so
  // a message found after a second pack cannot come from the first.
  int Pack(const std::string& exe, const std::string& out, bool force = false) {
    PackOptions options;
    options.exePath = exe;
    options.skinDir = Skin();
    options.outPath = out;
    options.force = force;
    m_output = CommandOutput{};
    return RunPackCommand(options, m_output);
  }

  ScratchDir m_dir;
  PeLayout m_spec;
  CommandOutput m_output;
};

// Every file of the skin folder, read back through the launcher's code.
void ExpectSkinInImage(const std::string& skin, const std::vector<uint8_t>& image) {
  LauncherConfig config;
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  std::vector<std::string> files;
  std::string why;
  ASSERT_TRUE(ListFilesRecursive(skin, files, why)) << why;
  // Equal counts catch entries with no file behind them; the loop catches files that are lost or
  // altered.
  EXPECT_EQ(config.Archive().ListEntries().size(), files.size());
  for (const std::string& f : files) {
    std::vector<uint8_t> back;
    EXPECT_TRUE(config.ReadArchiveEntry(("config/" + f).c_str(), back)) << f;
    EXPECT_EQ(back, ReadBytes(skin + "/" + f)) << f;
  }
  EXPECT_TRUE(config.LoadConfigFile("config/cg.txt"));
  EXPECT_TRUE(config.ParseConfig());
}

class PackRoundTrip : public PackTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PackRoundTrip, LauncherReadsEveryFileBack) {
  // The fixture's image is PE32, so the PE32+ run rebuilds it. The section table starts at 376 in
  // one layout and at 392 in the other, and the end of the last section has to be found through
  // either.
  m_spec.pe32Plus = GetParam();
  WriteBytes(Exe(), BuildPeImage(m_spec));
  ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.out << m_output.err;
  const std::vector<uint8_t> exe = ReadBytes(Exe());
  const std::vector<uint8_t> out = ReadBytes(Out());
  // This check must be fatal: std::equal with three iterators reads exe.size() bytes from out and
  // would run past its end if out were shorter.
  ASSERT_GT(out.size(), exe.size());
  EXPECT_TRUE(std::equal(exe.begin(), exe.end(), out.begin())) << "the executable part changed";
  ExpectSkinInImage(Skin(), out);
}

INSTANTIATE_TEST_SUITE_P(Pe, PackRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Pe32Plus" : "Pe32";
                         });

TEST_F(PackTest, RepackReplacesTheEarlierArchive) {
  WriteBytes(Skin() + "/old-only.png", MakePng(30, 30));
  ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.err;
  const uint64_t firstSize = ReadBytes(Out()).size();

  fs::remove(Skin() + "/old-only.png");
  const std::string second = m_dir / "second.exe";
  ASSERT_EQ(Pack(Out(), second), 0) << m_output.err;
  // The default image ends at 2048, so everything after that in the first output is the old
  // archive: an output of 5000 bytes would be reported as 2952 bytes replaced.
  EXPECT_NE(m_output.out.find("replaced " + std::to_string(firstSize - PeImageEnd(m_spec)) + " bytes"),
            std::string::npos)
      << m_output.out;

  // Building the archive directly from the same folder gives the exact length that one archive
  // should add, so a leftover of the earlier one shows as a larger file.
  ZipWriter zip;
  std::vector<std::string> skipped;
  std::string why;
  ASSERT_TRUE(BuildSkinArchive(Skin(), zip, skipped, why)) << why;
  const std::vector<uint8_t> image = ReadBytes(second);
  EXPECT_EQ(image.size(), PeImageEnd(m_spec) + zip.Bytes().size()) << "archives were stacked";
  ExpectSkinInImage(Skin(), image);
  LauncherConfig config;
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  std::vector<uint8_t> gone;
  EXPECT_EQ(config.Archive().ReadEntry("config/old-only.png", gone), EntryReadResult::NotFound);
}

TEST_F(PackTest, SameInputsGiveIdenticalFiles) {
  ASSERT_EQ(Pack(Exe(), Out()), 0);
  const std::string again = m_dir / "again.exe";
  ASSERT_EQ(Pack(Exe(), again), 0);
  EXPECT_EQ(ReadBytes(Out()), ReadBytes(again));
}

// The original is read first because the pack overwrites it; afterwards no temporary file may be
// left beside it.
TEST_F(PackTest, OutputMayReplaceTheInput) {
  const std::vector<uint8_t> original = ReadBytes(Exe());
  ASSERT_EQ(Pack(Exe(), Exe()), 0) << m_output.err;
  const std::vector<uint8_t> packed = ReadBytes(Exe());
  ASSERT_GT(packed.size(), original.size());
  ExpectSkinInImage(Skin(), packed);
  EXPECT_FALSE(FileExists(Exe() + ".pack-tmp"));
}

#ifndef _WIN32
TEST_F(PackTest, KeepsTheExecutableBits) {
  // 0751 is an unlikely result of default creation modes, so finding it on a newly created output
  // shows that it was carried over from the input.
  fs::permissions(Exe(), fs::perms(0751), fs::perm_options::replace);
  ASSERT_EQ(Pack(Exe(), Out()), 0);
  EXPECT_EQ(fs::status(Out()).permissions() & fs::perms::mask, fs::perms(0751));
}
#endif

// A skin with errors gives exit code 1, an executable that cannot be packed gives 2, as in
// PackBadInput. Removing one picture must count as exactly one error in the forced run.
TEST_F(PackTest, RefusesASkinWithErrorsUnlessForced) {
  fs::remove(Skin() + "/main1.png");
  EXPECT_EQ(Pack(Exe(), Out()), 1);
  EXPECT_FALSE(FileExists(Out()));
  EXPECT_NE(m_output.out.find("main1.png: error: missing"), std::string::npos);
  EXPECT_NE(m_output.err.find("nothing written"), std::string::npos);

  EXPECT_EQ(Pack(Exe(), Out(), /*force=*/true), 0);
  EXPECT_TRUE(FileExists(Out()));
  EXPECT_NE(m_output.out.find("packed despite 1 error, 0 warnings"), std::string::npos) << m_output.out;
}

TEST_F(PackTest, LeavesOutHiddenFiles) {
  WriteText(Skin() + "/.DS_Store", "x");
  WriteText(Skin() + "/.git/HEAD", "ref");
  ASSERT_EQ(Pack(Exe(), Out()), 0);
  const std::vector<uint8_t> image = ReadBytes(Out());
  LauncherConfig config;
  ASSERT_EQ(config.OpenArchiveImage(image.data(), image.size()), LauncherConfig::ArchiveOpenResult::Ok);
  // Entry names start with "config/", so a hidden file at the top (config/.DS_Store) and one in a
  // hidden folder (config/.git/HEAD) both contain "/.".
  for (const ZipEntryInfo& e : config.Archive().ListEntries())
    EXPECT_EQ(e.name.find("/."), std::string::npos) << e.name;
  EXPECT_NE(m_output.out.find(".git/HEAD: note: hidden file, not packed"), std::string::npos);
}

TEST_F(PackTest, DropsTheSignatureThatLivedInTheOverlay) {
  // The certificate sits where the archive has to go: the directory entry names offset 2048 and 16
  // bytes, and the resize below adds those 16 bytes after the last section.
  m_spec.certificateOffset = static_cast<uint32_t>(PeImageEnd(m_spec));
  m_spec.certificateSize = 16;
  std::vector<uint8_t> signedExe = BuildPeImage(m_spec);
  signedExe.resize(signedExe.size() + 16, 0x30);
  WriteBytes(Exe(), signedExe);
  ASSERT_EQ(Pack(Exe(), Out()), 0);
  EXPECT_NE(m_output.out.find("digital signature was dropped"), std::string::npos);

  std::vector<uint8_t> out = ReadBytes(Out());
  // With the two directory fields cleared, this is the head the output must start with: no
  // reference to the dropped signature and not one other byte changed.
  PeLayout unsignedSpec = m_spec;
  unsignedSpec.certificateOffset = unsignedSpec.certificateSize = 0;
  const std::vector<uint8_t> expectedHead = BuildPeImage(unsignedSpec);
  ASSERT_GE(out.size(), expectedHead.size());
  EXPECT_TRUE(std::equal(expectedHead.begin(), expectedHead.end(), out.begin()));
}

// One unusable executable and the text its refusal must contain. The image comes from a function,
// so it is built when its test runs and not during static initialisation.
struct BadInput {
  const char* name;
  std::vector<uint8_t> (*make)();
  const char* reason;
};

// Without this overload gtest would print the struct's raw bytes. Argument-dependent lookup finds
// it, so it must stay in BadInput's namespace.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

const BadInput kBadInputs[] = {
    {"PlainText", [] { return std::vector<uint8_t>(100, 'a'); },
     "neither a Windows (PE) nor a Linux (ELF) executable"},
    {"MzWithoutPe",
     [] {
       std::vector<uint8_t> v = BuildPeImage(PeLayout{});
       v[0x80] = 'N';
       return v;
     },
     "no PE signature"},
    {"NtHeaderPastEnd",
     [] {
       std::vector<uint8_t> v = BuildPeImage(PeLayout{});
       // The field at 0x3C holds 0x80 in little-endian order; changing its second byte makes it
       // 0x7F80, or 32640, in a file of 2048 bytes.
       v[0x3D] = 0x7F;  // e_lfanew far beyond the file
       return v;
     },
     "points past the end"},
    {"NoSections",
     [] {
       PeLayout field;
       field.sections = 0;
       return BuildPeImage(field);
     },
     "has no sections"},
    {"SectionTableCutOff",
     [] {
       std::vector<uint8_t> v = BuildPeImage(PeLayout{});
       // The section table starts at 376 and its first header ends at 416, so a cut at 0x190 (400)
       // falls inside that header.
       v.resize(0x190);
       return v;
     },
     "section table runs past the end"},
    // Headers intact, last section cut short: the launcher would look for
    // its archive inside ours.
    {"LastSectionCutShort",
     [] {
       std::vector<uint8_t> v = BuildPeImage(PeLayout{});
       v.resize(v.size() - 0x100);
       return v;
     },
     "truncated executable"},
    // The launcher looks for its archive after the table's last section;
    // packing cuts there, which here would cut into the headers (whose
    // security directory entry packing also clears) or into a section.
    {"LastSectionInsideHeaders",
     [] {
       std::vector<uint8_t> v = BuildPeImage(PeLayout{});
       // 128 + 24 bytes of signature and file header + 224 of optional header + one 40-byte
       // section header give 416. Bytes 16 to 23 from there are SizeOfRawData and
       // PointerToRawData.
       const size_t last = 0x80 + 24 + 224 + 40;          // second section header of the PE32 layout
       for (size_t i = 16; i < 24; ++i) v[last + i] = 0;  // no raw data, at offset 0
       return v;
     },
     "ends at byte 0, inside the headers"},
    {"EarlierSectionAfterLast",
     [] {
       std::vector<uint8_t> v = BuildPeImage(PeLayout{});
       // The two sections' data swapped: the table's last one ends first.
       const size_t first = 0x80 + 24 + 224, second = first + 40;
       // PointerToRawData starts at byte 20 of a header, so 21 is its second byte. The first
       // section now covers 1536 to 2048 and the second 1024 to 1536, the two ends quoted in the
       // message.
       v[first + 21] = 0x06;   // PointerToRawData 0x600
       v[second + 21] = 0x04;  // PointerToRawData 0x400
       return v;
     },
     "section 1 of the section table ends at byte 2048, after the last one, which ends at 1536"},
};

class PackBadInput : public PackTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PackBadInput, IsRefusedWithExitTwoAndNothingWritten) {
  WriteBytes(Exe(), GetParam().make());
  EXPECT_EQ(Pack(Exe(), Out()), 2);
  EXPECT_FALSE(FileExists(Out()));
  EXPECT_NE(m_output.err.find(GetParam().reason), std::string::npos) << m_output.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PackBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST_F(PackTest, ListShowsEntriesAndConfiguration) {
  ASSERT_EQ(Pack(Exe(), Out()), 0);
  CommandOutput output;
  ASSERT_EQ(RunListCommand(Out(), output), 0) << output.err;
  for (const char* s :
       {"bytes of executable (PE32)", "config/cg.txt", "config/1_n.png", "deflate", "title:       Test Game",
        "update:      none (no server=", "links:       2", "pictures:    2", "buttons:     1",
        "menus:       0", "starts with: login window", "gameheader:  game:"})
    EXPECT_NE(output.out.find(s), std::string::npos) << s << "\n---\n" << output.out;
  EXPECT_EQ(output.out.find("missing"), std::string::npos) << output.out;
}

TEST_F(PackTest, ListShowsBridgeHostsAsWritten) {
  std::vector<std::string> lines = GoodConfigLines();
  lines[6] = "bridgeHosts=pay.example.com, *.CDN.example.net";  // line 7
  WriteText(Skin() + "/cg.txt", JoinLines(lines));
  ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.err;
  CommandOutput output;
  ASSERT_EQ(RunListCommand(Out(), output), 0) << output.err;
  // The line breaks on both sides pin the complete line: case, comma and blank must come out as
  // written, with nothing added behind.
  EXPECT_NE(output.out.find("\n  bridgeHosts: pay.example.com, *.CDN.example.net\n"), std::string::npos)
      << output.out;
  EXPECT_NE(output.out.find("\n  handOffHosts: (any host)\n"), std::string::npos) << output.out;
}

TEST_F(PackTest, ListShowsHandOffHostsAsWritten) {
  std::vector<std::string> lines = GoodConfigLines();
  lines[6] = "handOffHosts=s1.example.com *.Play.example.com";  // line 7
  WriteText(Skin() + "/cg.txt", JoinLines(lines));
  ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.err;
  CommandOutput output;
  ASSERT_EQ(RunListCommand(Out(), output), 0) << output.err;
  EXPECT_NE(output.out.find("\n  handOffHosts: s1.example.com *.Play.example.com\n"), std::string::npos)
      << output.out;
}

TEST_F(PackTest, ListShowsTheEngineAsTheLauncherReadsIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"engine=",
       "\n  engine:      auto (WebView2 where its runtime is installed, else the system's web browser "
       "control)\n"},
      {"engine=WEBVIEW2", "\n  engine:      webview2 (without WebView2's runtime the player gets a message"},
      {"engine=system", "\n  engine:      system (the system's web browser control always)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<std::string> lines = GoodConfigLines();
    lines[6] = c.first;  // line 7
    WriteText(Skin() + "/cg.txt", JoinLines(lines));
    ASSERT_EQ(Pack(Exe(), Out()), 0) << m_output.err;
    CommandOutput output;
    ASSERT_EQ(RunListCommand(Out(), output), 0) << output.err;
    EXPECT_NE(output.out.find(c.second), std::string::npos) << output.out;
  }
}

struct ListCase {
  const char* name;
  // Bytes appended to a plain PE image; null: none.
  std::vector<uint8_t> (*overlay)();
  int exitCode;
  const char* message;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Makes a one-entry archive without going through pack and its skin check. Finish() runs before
// Bytes() is taken, as a ZIP file ends with its central directory.
std::vector<uint8_t> ArchiveWith(const std::string& name, const std::string& text) {
  ZipWriter zip;
  zip.AddEntry(name, std::vector<uint8_t>(text.begin(), text.end()));
  zip.Finish();
  return zip.Bytes();
}

// The cases fail at successive stages: nothing appended, bytes that do not open as an archive, no
// configuration entry under the expected name, unusable contents. ConfigCapitalised has
// linkCount=1, so the capital C alone sets it apart: entry names are matched by case.
const ListCase kListCases[] = {
    {"NothingAppended", nullptr, 1, "没有附加配置文件,请打包配置文件"},
    {"JunkAppended", [] { return std::vector<uint8_t>(300, 0x5A); }, 1, "OpenZip失败"},
    {"NoConfigEntry", [] { return ArchiveWith("config/main1.png", "x"); }, 1, "读取ini文件失败"},
    {"ConfigCapitalised", [] { return ArchiveWith("Config/cg.txt", "[global]\nlinkCount=1\n"); }, 1,
     "读取ini文件失败"},
    {"LinkCountZero", [] { return ArchiveWith("config/cg.txt", "[global]\nlinkCount=0\n"); }, 1,
     "linkCount is missing or below 1"},
};

class ListFailure : public PackTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListFailure, ExitsOneWithTheLaunchersMessage) {
  std::vector<uint8_t> image = BuildPeImage(m_spec);
  if (GetParam().overlay) {
    const std::vector<uint8_t> overlay = GetParam().overlay();
    image.insert(image.end(), overlay.begin(), overlay.end());
  }
  WriteBytes(Exe(), image);
  CommandOutput output;
  EXPECT_EQ(RunListCommand(Exe(), output), GetParam().exitCode);
  EXPECT_NE(output.err.find(GetParam().message), std::string::npos) << output.err;
}

INSTANTIATE_TEST_SUITE_P(Images, ListFailure, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_F(PackTest, ListOfAnUnreadableFileExitsTwo) {
  CommandOutput output;
  // SetUp() does not write missing.exe. Exit code 2 sets a file that cannot be read apart from one
  // that reads well but has no usable archive, which gives 1.
  EXPECT_EQ(RunListCommand(m_dir / "missing.exe", output), 2);
  EXPECT_NE(output.err.find("no such file"), std::string::npos) << output.err;
}

}  // namespace
