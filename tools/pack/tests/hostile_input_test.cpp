// launcher-pack on input someone else may have prepared: a skin folder with
// links and key files, an executable whose archive names carry control
// bytes, and a temporary name that is already taken by a planted link.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "commands.h"
#include "file_io.h"
#include "pack_test_support.h"
#include "packing.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace {

class HostileSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGoodSkin(Skin());
    WriteBytes(Exe(), BuildPeImage(PeLayout{}));
  }
  std::string Skin() const { return m_dir / "skin"; }
  std::string Exe() const { return m_dir / "launcher.exe"; }
  std::string Out() const { return m_dir / "out.exe"; }

  int Check() {
    m_output = CommandOutput{};
    return RunCheckCommand(Skin(), m_output);
  }
  int Pack(bool force) {
    PackOptions options;
    options.exePath = Exe();
    options.skinDir = Skin();
    options.outPath = Out();
    options.force = force;
    m_output = CommandOutput{};
    return RunPackCommand(options, m_output);
  }
  // Pack refuses with and without --force, and writes nothing.
  void ExpectPackRefuses(const std::string& finding) {
    for (bool force : {false, true}) {
      EXPECT_EQ(Pack(force), 1) << "force " << force << "\n" << m_output.out << m_output.err;
      EXPECT_FALSE(FileExists(Out()));
      EXPECT_NE(m_output.out.find(finding), std::string::npos) << m_output.out;
      EXPECT_NE(m_output.err.find("nothing written (links and private keys are never packed, "
                                  "not even with --force)"),
                std::string::npos)
          << m_output.err;
    }
  }

  ScratchDir m_dir;
  CommandOutput m_output;
};

#ifndef _WIN32

const char kLinkAdvice[] =
    ": launcher-pack packs no links, so that nothing from outside the skin folder ends up in the "
    "archive by mistake; copy what it points to into the folder instead";

struct LinkCase {
  const char* name;
  const char* linkName;  // in the skin folder
  std::string (*target)(const std::string& scratch);
  const char* description;  // what check says about the link; {dir}: the scratch folder
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinkCases[] = {
    {"FileOutside", "extra.png", [](const std::string& d) { return d + "/secret.txt"; },
     "is a symbolic link to \"{dir}/secret.txt\", outside the skin folder"},
    {"RelativeFileOutside", "sub/extra.png",
     [](const std::string&) { return std::string("../../secret.txt"); },
     "is a symbolic link to \"../../secret.txt\", outside the skin folder"},
    {"FolderOutside", "assets", [](const std::string& d) { return d + "/outside"; },
     "is a symbolic link to \"{dir}/outside\", outside the skin folder"},
    // A sibling whose name starts like the skin folder's is still outside.
    {"SiblingWithCommonPrefix", "extra.png", [](const std::string& d) { return d + "/skin-other/a.png"; },
     "is a symbolic link to \"{dir}/skin-other/a.png\", outside the skin folder"},
    {"FileInside", "copy.png", [](const std::string&) { return std::string("logo.png"); },
     "is a symbolic link to \"logo.png\" (inside the skin folder)"},
    {"Dangling", "gone.png", [](const std::string&) { return std::string("nowhere.png"); },
     "is a symbolic link to \"nowhere.png\", which leads nowhere"},
};

class SkinWithLink : public HostileSkin, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SkinWithLink, IsReportedByCheckAndRefusedByPack) {
  const LinkCase& c = GetParam();
  WriteText(m_dir / "secret.txt", "operator's secret");
  WriteText(m_dir / "outside/passwords.txt", "operator's secret");
  WriteBytes(m_dir / "skin-other/a.png", MakePng(2, 2));
  fs::create_directories(fs::path(Skin() + "/" + c.linkName).parent_path());
  fs::create_symlink(c.target(m_dir.Path()), Skin() + "/" + c.linkName);

  std::string description = c.description;
  const size_t placeholder = description.find("{dir}");
  if (placeholder != std::string::npos) description.replace(placeholder, 5, m_dir.Path());
  const std::string finding = Skin() + "/" + c.linkName + ": error: " + description + kLinkAdvice;
  EXPECT_EQ(Check(), 1);
  EXPECT_NE(m_output.out.find(finding + "\n"), std::string::npos) << finding << "\n---\n" << m_output.out;
  EXPECT_EQ(m_output.out.find("passwords.txt"), std::string::npos) << "walked into the linked folder";
  ExpectPackRefuses(finding);

  // A caller that skips the check gets the same refusal.
  ZipWriter zip;
  std::vector<std::string> skipped;
  std::string why;
  EXPECT_FALSE(BuildSkinArchive(Skin(), zip, skipped, why));
  EXPECT_EQ(why, Skin() + "/" + c.linkName + ": " + description + kLinkAdvice);
}

INSTANTIATE_TEST_SUITE_P(Links, SkinWithLink, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(HostileSkin, HiddenLinkIsLeftOutLikeAnyHiddenFile) {
  fs::create_symlink("/", Skin() + "/.root");
  EXPECT_EQ(Check(), 0) << m_output.out;
  ASSERT_EQ(Pack(false), 0) << m_output.err;
  EXPECT_NE(m_output.out.find("/.root: note: hidden file, not packed"), std::string::npos) << m_output.out;
}

TEST_F(HostileSkin, TheSkinFolderItselfMayBeALink) {
  const std::string link = m_dir / "skin-link";
  fs::create_symlink(Skin(), link);
  CommandOutput output;
  EXPECT_EQ(RunCheckCommand(link, output), 0) << output.out;
}

#endif  // !_WIN32

struct KeyCase {
  const char* name;
  std::string text;
  std::string marker;  // "": no private key in it
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase kKeyCases[] = {
    {"Pkcs8", "-----BEGIN PRIVATE KEY-----\nMIGHAgEA\n-----END PRIVATE KEY-----\n",
     "-----BEGIN PRIVATE KEY-----"},
    {"EcAfterOtherText",
     "params\r\n-----BEGIN EC PARAMETERS-----\r\nBggq\r\n-----END EC PARAMETERS-----\r\n"
     "-----BEGIN EC PRIVATE KEY-----\r\nMHcC\r\n",
     "-----BEGIN EC PRIVATE KEY-----"},
    {"Encrypted", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIF\n", "-----BEGIN ENCRYPTED PRIVATE KEY-----"},
    {"OpenSsh", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl\n", "-----BEGIN OPENSSH PRIVATE KEY-----"},
    {"InsideOtherText", "var key = \"-----BEGIN RSA PRIVATE KEY-----\\nMIIE\";",
     "-----BEGIN RSA PRIVATE KEY-----"},
    {"PublicKey", "-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----\n", ""},
    {"Certificate", "-----BEGIN CERTIFICATE-----\nMIIB\n", ""},
    {"EndLineOnly", "-----END PRIVATE KEY-----\n", ""},
    {"WordsOnly", "keep the PRIVATE KEY away from the skin\n", ""},
    {"BeginLineBroken", "-----BEGIN \nPRIVATE KEY-----\n", ""},
    {"BeginWithoutClosingDashes", "-----BEGIN PRIVATE KEY\n", ""},
};

class KeyMarker : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMarker, FindsTheBeginLineOfAPrivateKey) {
  const std::string& text = GetParam().text;
  EXPECT_EQ(PrivateKeyMarker(std::vector<uint8_t>(text.begin(), text.end())), GetParam().marker);
}

INSTANTIATE_TEST_SUITE_P(Texts, KeyMarker, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(HostileSkin, KeyFileIsReportedByCheckAndRefusedByPack) {
  WriteText(Skin() + "/keys/update.pem", kKeyCases[1].text);
  WriteText(Skin() + "/.private/other.pem", kKeyCases[0].text);  // hidden: never packed
  const std::string finding =
      Skin() +
      "/keys/update.pem: error: holds a private key (-----BEGIN EC PRIVATE KEY-----): "
      "packed, it would go to every player; keep keys out of the skin folder";
  EXPECT_EQ(Check(), 1);
  EXPECT_NE(m_output.out.find(finding + "\n"), std::string::npos) << m_output.out;
  EXPECT_NE(m_output.out.find(": 1 error, 0 warnings"), std::string::npos) << m_output.out;
  ExpectPackRefuses(finding);
}

TEST(TemporaryFile, APlantedNameIsNeitherFollowedNorReplaced) {
  struct Planted {
    const char* name;
    bool link;  // a symbolic link to victim, else a regular file
    bool victimExists;
  };
  const Planted kPlanted[] = {
      {"LinkToAFile", true, true}, {"DanglingLink", true, false}, {"LeftoverFile", false, false}};
  for (const Planted& p : kPlanted) {
#ifdef _WIN32
    if (p.link) continue;  // making symbolic links needs privileges on Windows
#endif
    SCOPED_TRACE(p.name);
    ScratchDir dir;
    const std::string target = dir / "out.exe";
    const std::string temp = target + ".pack-tmp";
    const std::string victim = dir / "victim";
    if (p.victimExists) WriteText(victim, "victim");
    if (p.link)
      fs::create_symlink(victim, temp);
    else
      WriteText(temp, "leftover");

    const std::vector<uint8_t> data = {'n', 'e', 'w'};
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(target, data, nullptr, why)) << why;
    EXPECT_EQ(ReadBytes(target), data);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(fs::is_symlink(temp), p.link);
    EXPECT_EQ(FileExists(victim), p.victimExists);
    if (p.victimExists) {
      EXPECT_EQ(ReadBytes(victim), std::vector<uint8_t>({'v', 'i', 'c', 't', 'i', 'm'}));
    }
    if (!p.link) {
      EXPECT_EQ(ReadBytes(temp), std::vector<uint8_t>({'l', 'e', 'f', 't', 'o', 'v', 'e', 'r'}));
    }
    // Only what was there, and the result: the random name was renamed away.
    const auto entries = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    EXPECT_EQ(entries, p.victimExists ? 3 : 2);
  }
}

#ifndef _WIN32
TEST_F(HostileSkin, PackWritesPastALinkPlantedAtItsTemporaryName) {
  const std::string victim = m_dir / "victim.txt";
  WriteText(victim, "victim");
  fs::create_symlink(victim, Out() + ".pack-tmp");
  ASSERT_EQ(Pack(false), 0) << m_output.err;
  EXPECT_EQ(ReadBytes(victim), std::vector<uint8_t>({'v', 'i', 'c', 't', 'i', 'm'}));
  EXPECT_GT(ReadBytes(Out()).size(), ReadBytes(Exe()).size());
}
#endif

TEST(ListCommand, ShowsControlBytesInEntryNamesEscaped) {
  struct Name {
    std::string stored;
    std::string shown;
  };
  const Name kNames[] = {
      {"config/\x1b]0;title\x07.png", "config/\\x1B]0;title\\x07.png"},
      {"config/a.png\nconfig/fake.png", "config/a.png\\x0Aconfig/fake.png"},
      {"config/tab\there\r.png", "config/tab\\x09here\\x0D.png"},
      {"config/\x7f.png", "config/\\x7F.png"},
      {"config/\xC2\x9B"
       "2J.png",
       "config/\\xC2\\x9B2J.png"},                             // C1 control (CSI) in UTF-8
      {"config/\xC4\xE3.png", "config/\\xC4\\xE3.png"},        // not UTF-8
      {"config/\xE6\x98\x9F.png", "config/\xE6\x98\x9F.png"},  // UTF-8 stays readable
      {"config/plain name (1).png", "config/plain name (1).png"},
  };
  ScratchDir dir;
  const std::string config = JoinLines(GoodConfigLines());
  ZipWriter zip;
  ASSERT_TRUE(zip.AddEntry("config/cg.txt", std::vector<uint8_t>(config.begin(), config.end())));
  for (const Name& n : kNames) ASSERT_TRUE(zip.AddEntry(n.stored, {1, 2, 3}));
  ASSERT_TRUE(zip.Finish());
  std::vector<uint8_t> image = BuildPeImage(PeLayout{});
  image.insert(image.end(), zip.Bytes().begin(), zip.Bytes().end());
  WriteBytes(dir / "hostile.exe", image);

  CommandOutput output;
  RunListCommand(dir / "hostile.exe", output);
  for (const Name& n : kNames)
    EXPECT_NE(output.out.find("  " + n.shown + "\n"), std::string::npos) << n.shown << "\n---\n"
                                                                         << output.out;
  for (const char* raw : {"\x1b", "\x07", "\r", "\t", "\x7f", "\xC2\x9B", "\xC4\xE3", "\nconfig/fake.png"})
    EXPECT_EQ(output.out.find(raw), std::string::npos) << "raw byte in the output\n" << output.out;
}

}  // namespace
