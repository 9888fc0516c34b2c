// Writes the starting corpus of every fuzz target into OUT_DIR/<target>/,
// built with the unit tests' own fixture builders (synthetic PE images and
// ZIP archives, damaged ones included) and the sample skin's cg.txt, so the
// fuzzers start from inputs the parsers accept and from the known ways to
// break them.
//
//   fuzz_seeds OUT_DIR SAMPLE_SKIN_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "elf_image_for_tests.h"
#include "pe_image_for_tests.h"
#include "zip_writer_for_tests.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Cleared by a failed read or write and not set again. The run carries on with the remaining
// seeds, and main turns the flag into exit code 1.
bool g_ok = true;

// An existing file of the same name is replaced, so a rerun refreshes the corpus, and names must
// differ among all seeds sent to one folder.
void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  // The error code is not looked at: if the folder could not be made, the open below fails and the
  // stream test reports it.
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).string().c_str());
    g_ok = false;
  }
}

// Seeds with a NUL inside must arrive here as a std::string that knows its length; a plain literal
// is converted only up to its first NUL.
void Write(const fs::path& dir, const std::string& name, const std::string& text) {
  Write(dir, name, ToBytes(text));
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file and an empty one look the same here, and both fail the run. The caller still
  // gets the empty vector back and has to cope with it.
  if (bytes.empty()) {
    std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", path.string().c_str());
    g_ok = false;
  }
  return bytes;
}

TestPeLayout Layout(bool pe32Plus, std::vector<TestSection> sections) {
  TestPeLayout layout;
  layout.pe32Plus = pe32Plus;
  layout.sections = std::move(sections);
  return layout;
}

const char kMinimalConfig[] =
    "[global]\r\ntitle=test\r\ngameheader=http://game/\r\nlinkCount=1\r\n"
    "[link1]\r\ntype=3\r\nx=10\r\ny=10\r\n";

// The deflate flag covers the first two entries only; the third is left at the builder's default.
// The picture bytes are mere filler, not PNG data.
Bytes SkinArchive(const std::string& config, bool deflate) {
  return BuildTestZip({{"config/cg.txt", ToBytes(config), deflate},
                       {"config/main1.png", Bytes(64, 0x89), deflate},
                       {"config/1_n.png", Bytes(16, 0x42)}})
      .bytes;
}

// PE and ELF images go into the same folder on purpose of one shared set: main calls this for
// three targets, so each of them also meets the other format.
void OverlaySeeds(const fs::path& dir) {
  // In each pair the two numbers add up to the start of the next: 0x400 + 0x200 = 0x600, then
  // 0x600 + 0x100 = 0x700.
  const TestPeLayout three = Layout(false, {{0x400, 0x200}, {0x600, 0x100}, {0x700, 0x80}});
  Write(dir, "pe32-three-sections", Concat(BuildTestPeImage(three), Bytes(32, 0x5A)));
  const TestPeLayout plus = Layout(true, {{0x400, 0x200}, {0x600, 0x100}});
  Write(dir, "pe32plus-two-sections", Concat(BuildTestPeImage(plus), Bytes(32, 0x5A)));
  const TestPeLayout one = Layout(false, {{0x200, 0x100}});
  Write(dir, "pe32-one-section-nothing-appended", BuildTestPeImage(one));
  Bytes zero = BuildTestPeImage(one);
  // The file header opens with the two-byte Machine field, hence the 2.
  Put16(zero, FileHeaderOffset(one) + 2, 0);  // NumberOfSections
  Write(dir, "zero-sections", zero);
  Bytes past = BuildTestPeImage(one);
  // Just below 2^31: adding 16 already gives 0x80000000, so signed 32-bit offset arithmetic would
  // overflow.
  Put32(past, 0x3C, 0x7FFFFFF0);  // e_lfanew past the end
  Write(dir, "lfanew-past-end", past);
  for (bool wide : {false, true}) {
    TestElfLayout elf;
    elf.wide = wide;
    // An ELF64 header takes 64 bytes and an ELF32 header 52, so one offset clears both.
    elf.phoff = 64;
    elf.segments = {{0, 0x200}, {0x200, 0x100}};
    elf.shoff = 0x400;
    elf.sections = {{0, 0, 0}, {0x100, 0x100}, {0x300, 0x800, 8}, {0x300, 0x40}};
    Write(dir, wide ? "elf64-with-archive" : "elf32-with-archive",
          Concat(BuildTestElfImage(elf), SkinArchive(kMinimalConfig, true)));
  }
}

void ArchiveSeeds(const fs::path& dir, const Bytes& sampleConfig) {
  const std::string sample(sampleConfig.begin(), sampleConfig.end());
  Write(dir, "zip-stored", SkinArchive(kMinimalConfig, false));
  Write(dir, "zip-deflated", SkinArchive(sample, true));
  const TestPeLayout layout = Layout(false, {{0x400, 0x200}, {0x600, 0x100}});
  Write(dir, "exe-with-archive", Concat(BuildTestPeImage(layout), SkinArchive(kMinimalConfig, true)));
  // The two archives hold different cg.txt texts, so a reader that picks the first one, or mixes
  // offsets of the two, gives a visibly different result.
  Write(dir, "two-archives-back-to-back",
        Concat(SkinArchive("old", false), SkinArchive(kMinimalConfig, true)));

  TestZipEntry badCrc("config/cg.txt", ToBytes(kMinimalConfig), true);
  // Only the recorded checksum is replaced; the text handed to the builder stays intact.
  badCrc.crc = 0x12345678;
  Write(dir, "crc-mismatch", BuildTestZip({badCrc}).bytes);
  TestZipEntry huge("config/main1.png", Bytes(100, 0), true);
  // 2^31, the first size that does not fit a signed 32-bit integer, claimed for 100 real bytes.
  huge.uncompressedSize = 0x80000000u;
  Write(dir, "claims-2gb", BuildTestZip({huge}).bytes);
  TestZipEntry method("config/cg.txt", ToBytes(kMinimalConfig));
  method.method = 12;  // bzip2, which the reader does not do
  Write(dir, "unknown-method", BuildTestZip({method}).bytes);
  TestZipEntry encrypted("config/cg.txt", ToBytes(kMinimalConfig));
  // Bit 0 of a ZIP entry's flags marks it as encrypted. The text itself is plain.
  encrypted.flags = 1;
  Write(dir, "encrypted", BuildTestZip({encrypted}).bytes);
}

void ConfigSeeds(const fs::path& dir, const Bytes& sampleConfig) {
  Write(dir, "sample-skin", sampleConfig);
  Write(dir, "minimal", kMinimalConfig);
  Write(dir, "bom-before-header", "\xEF\xBB\xBF" + std::string(kMinimalConfig));
  Write(dir, "bom-before-comment", "\xEF\xBB\xBF; skin\r\n" + std::string(kMinimalConfig));
  // The counts promise more than the text holds: three links but only [link3], two pictures but
  // only [gamePic2], a menu with no section. Key case is mixed, port is empty and tips runs to 40
  // characters.
  Write(dir, "counts-and-defaults",
        "[GLOBAL]\nLinkCount=3\npicCount=2\ngameButtonCount=1\nmenuCount=1\nport=\n"
        "titleColor=0xFF\nedgeImage1=1\n[link3]\ntype=4\nwidth=10\n[gamePic2]\nx=-5\n"
        "[gamebutton1]\nimage=2\ntips=0123456789012345678901234567890123456789\n");
  Write(dir, "unterminated-header", "[global]\nlinkCount=2\n[link2\nurl=x\n[link1]\ntype=1\n");
  Write(dir, "bracket-alone", "[\r\n\r\n global]\r\nlinkCount=2\r\n[\r\nlink1\r\ntype=4\r\n[\n;x]\ny=1\n[");
  // The explicit 45 is the literal's full length. Without it the string would end at the NUL after
  // 33 bytes and lose [link1], so editing the text means recounting.
  Write(dir, "nul-and-gbk",
        std::string("[global]\r\ntitle=\xD0\xC7\x95\x5C\r\nlinkCount=1\0\r\n[link1]\r\n", 45));
}

// An executable with an Authenticode directory entry pointing at a table
// appended after its sections (a WIN_CERTIFICATE header, then bytes that are
// no PKCS#7), and the same entry pointing back into the sections.
void SignedPeSeeds(const fs::path& dir) {
  for (bool plus : {false, true}) {
    const TestPeLayout layout = Layout(plus, {{0x400, 0x200}, {0x600, 0x100}});
    Bytes image = BuildTestPeImage(layout);
    // The optional header follows the 20-byte file header.
    const size_t optional = FileHeaderOffset(layout) + 20;
    // NumberOfRvaAndSizes sits 92 bytes into a PE32 optional header and 108 into a PE32+ one,
    // whose wider fields push it back.
    const size_t countField = optional + (plus ? 108 : 92);
    Put32(image, countField, 16);
    // Skips the four-byte count and four directory entries of eight bytes to reach index 4, the
    // security entry: 92 + 4 + 32 = 128 for PE32, 144 for PE32+.
    const size_t security = countField + 4 + 8 * 4;
    // Unlike the other directories, this one holds a file offset, not an RVA. The table is
    // appended straight after the image, so its offset is the image's size.
    Put32(image, security, static_cast<uint32_t>(image.size()));
    // Must equal the length of the table below.
    Put32(image, security + 4, 24);
    Bytes table = {24,   0,    0,    0,    0x00, 0x02, 0x02, 0x00, 0x30, 0x82, 0x00, 0x0C,
                   0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02, 0xA0};
    Write(dir, plus ? "pe32plus-signed" : "pe32-signed", Concat(image, table));
    // The size of 24 stays in place; only the offset moves, to a spot between 0x400 and 0x600, and
    // no table is appended.
    Put32(image, security, 0x500);
    Write(dir, plus ? "pe32plus-table-inside" : "pe32-table-inside", image);
  }
}

// Small pictures of the sample skin, whole and damaged.
void PictureSeeds(const fs::path& dir, const fs::path& skin) {
  for (const char* name : {"2_n.png", "3_d.png", "logo.png", "style.png"}) {
    const Bytes png = ReadFile(skin / name);
    Write(dir, name, png);
    Write(dir, std::string("cut-") + name,
          Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)));
  }
  // Width and height (big-endian, in the header chunk) far beyond the data.
  Bytes huge = ReadFile(skin / "logo.png");
  // The patches below write bytes 16 to 23. This also skips a logo that could not be read.
  if (huge.size() > 24) {
    const uint8_t k30000[4] = {0x00, 0x00, 0x75, 0x30};
    // Width is at byte 16, after the 8-byte signature and the chunk's length and type, and height
    // at 20. The chunk's CRC is not recomputed.
    std::copy(k30000, k30000 + 4, huge.begin() + 16);
    std::copy(k30000, k30000 + 4, huge.begin() + 20);
    Write(dir, "claims-30000x30000", huge);
    // Either side of the launcher's size limit of 16384 pixels a side.
    const uint8_t k16384[4] = {0x00, 0x00, 0x40, 0x00}, k16385[4] = {0x00, 0x00, 0x40, 0x01},
                  k1[4] = {0, 0, 0, 1};
    std::copy(k16384, k16384 + 4, huge.begin() + 16);
    std::copy(k1, k1 + 4, huge.begin() + 20);
    Write(dir, "claims-16384x1", huge);
    // Only the width changes; the height is still 1 from the step before.
    std::copy(k16385, k16385 + 4, huge.begin() + 16);
    Write(dir, "claims-16385x1", huge);
  }
}

void VersionSeeds(const fs::path& dir) {
  // The BOM and "1.2" are separate literals because a hex escape takes every hex digit that
  // follows: "\xBF1" would be one escape.
  const char* const lines[] = {"1.2\r\n",
                               "1.10\n",
                               "2",
                               "1.2.5\r",
                               "v1.2",
                               ("\xEF\xBB\xBF"
                                "1.2"),
                               "-1.0\n",
                               "..1..2..",
                               " +3.\t4",
                               "99999999999.1"};
  int n = 0;
  for (const char* line : lines) Write(dir, "line" + std::to_string(++n), std::string(line));
  // 129 characters before the newline, with the digits that count at the very end, so cutting the
  // line short changes the number read.
  Write(dir, "long-line", std::string(125, '0') + "15.5\n");
}

void LookupSeeds(const fs::path& dir) {
  Write(dir, "address", "<html>\r\n<body>Your address: [1.2.3.4] (from cache)\r\n</body>\n");
  // The first closing bracket comes before the first opening one, so searching for each on its own
  // yields an end ahead of its start.
  Write(dir, "reversed-brackets", "no address here\n] before [\n[5.6.7.8]\n");
  Write(dir, "no-brackets", "HTTP error\n");
}

// Two texts separated by a NUL byte.
std::string Pair(const std::string& first, const std::string& second) { return first + '\0' + second; }

void ScriptCallSeeds(const fs::path& dir) {
  // FuzzedDataProvider takes strings from the front (a backslash ends one)
  // and numbers from the back; these only need to be plausible starts.
  Write(dir, "identity-reply", std::string("5:00-1a-2b-3c-4d-5e,1.2.3.4,web\\") + "\x02\x08\x01");
  Write(dir, "many-arguments", std::string("7:12:30::a:b:c:d:e:f:g:h:\\") + "\x08\x03");
  Write(dir, "title-command", Pair("6", "-") + "\x06\x02\x06\x01\x02");
}

// Nested pairs give three fields: a folder, a program name, and a number run together with a
// second name.
void SwapScriptSeeds(const fs::path& dir) {
  Write(dir, "plain", Pair(Pair("C:\\Games", "launcher.exe"), "123launcher.exe"));
  Write(dir, "spaces-and-percent", Pair(Pair("C:\\My Games\\100% fun", "game %PATH%.exe"), "-5game.exe"));
  // 0x5C as the trail byte of a GBK character.
  Write(dir, "gbk-trail-backslash",
        Pair(Pair("C:\\\xD3\xCE\xCF\xB7\\\x95\x5C", "\x95\x5C.exe"), "1\x95\x5C.exe"));
}

// The total length matters too, as the target takes the image kind and compression from its low
// two bits. The "no-link-count" seed has 31 bytes, so it becomes a deflated archive behind a PE32+
// image.
void UpdateBuildSeeds(const fs::path& dir, const Bytes& sampleConfig) {
  const std::string sample(sampleConfig.begin(), sampleConfig.end());
  Write(dir, "newer-and-announced", "1.0\n1.1\n" + std::string(kMinimalConfig) + "version=1.1\r\n");
  Write(dir, "older-announced-as-newer", "1.3\n1.4\n[global]\r\nlinkCount=1\r\nversion=1.2\r\n");
  // 1.2 is newer than the running 1.0 but is not the announced 1.1.
  Write(dir, "newer-not-announced", "1.0\n1.1\n[global]\r\nlinkCount=1\r\nversion=1.2\r\n");
  Write(dir, "no-link-count", "1.0\n1.1\n[global]\r\nversion=1.1\r\n");
  Write(dir, "sample-skin", "0.1\n9.9\n" + sample);
}

// The game URL, the bridgeHosts value and a document URL, split at NUL bytes.
std::string Origins(const std::string& game, const std::string& hosts, const std::string& document) {
  // The target splits at the first two NULs, so neither the game URL nor the host list may contain
  // one.
  return Pair(Pair(game, hosts), document);
}

void WebOriginSeeds(const fs::path& dir) {
  Write(dir, "subdomain",
        Origins("http://Game.Example.com:8080/play?u=1", "", "https://cdn.game.example.com/x"));
  Write(dir, "listed",
        Origins("https://game.example.com/", "pay.example.net, *.ads.example.org",
                "http://frame.ads.example.org/ad#top"));
  // What precedes the @ is user information, so the real host is evil.example, outside both the
  // game's host and the list.
  Write(dir, "user-info",
        Origins("http://game.example.com/", "*.example.net", "http://game.example.com@evil.example/?q=a@b"));
  Write(dir, "addresses", Origins("http://10.0.0.1/", "[::1] *.1.2.3.4 127.0.0.1", "http://[::1]:8765/page"));
  // 65536 is one above the highest port number.
  Write(dir, "rejected",
        Origins("ftp://game.example.com/", "https://x.example/ a:80 *x.example \xC0\xFD.com",
                "http://ex%61mple.com:65536\\path"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR SAMPLE_SKIN_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const Bytes sampleConfig = ReadFile(fs::path(argv[2]) / "cg.txt");
  OverlaySeeds(out / "fuzz_overlay");
  OverlaySeeds(out / "fuzz_elf_file");
  ArchiveSeeds(out / "fuzz_self_archive", sampleConfig);
  ConfigSeeds(out / "fuzz_config", sampleConfig);
  ConfigSeeds(out / "fuzz_cg_scan", sampleConfig);
  PictureSeeds(out / "fuzz_png_probe", argv[2]);
  ArchiveSeeds(out / "fuzz_zip_listing", sampleConfig);
  OverlaySeeds(out / "fuzz_pe_walk");
  // Shares its folder with the overlay seeds above, so the file names of the two sets must not
  // clash.
  SignedPeSeeds(out / "fuzz_pe_walk");
  VersionSeeds(out / "fuzz_version_file");
  LookupSeeds(out / "fuzz_lookup_page");
  ScriptCallSeeds(out / "fuzz_script_call");
  SwapScriptSeeds(out / "fuzz_swap_script");
  WebOriginSeeds(out / "fuzz_web_origin");
  UpdateBuildSeeds(out / "fuzz_update_build", sampleConfig);
  return g_ok ? 0 : 1;
}
