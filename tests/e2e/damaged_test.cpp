// Damaged packed executables, made on the fly from the built launcher.exe
// and a good skin archive, each with one thing broken: the PE headers the
// overlay is found by, the ZIP structures, single entries (CRC, claimed
// size, compressed data), and the contents of cg.txt and main1.png. Each is
// started the way a player starts it and must do one of four things:
//   - never run any code of ours, because the file is no loadable image:
//     Windows refuses such files; Wine refuses most of them and faults at
//     the entry point of an image without sections, none of which it maps
//     (where Wine does load one, the launcher must give its message);
//   - show its start-up message box and end with exit code 0 once answered;
//   - end silently with exit code 0 and no window at all;
//   - open its login window, which ends the process cleanly when closed.
// A crash shows as a non-zero exit code or a time-out; Wine's crash dialog
// is switched off for the test prefix so that a crash cannot wait for a
// click.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>

#include "e2e_support.h"
#include "preview_canvas.h"
#include "process_driver.h"
#include "screen_input.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;

using Bytes = std::vector<uint8_t>;

uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | (uint32_t{Get16(b, at + 2)} << 16); }
void Set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
  Set16(b, at, static_cast<uint16_t>(v));
  Set16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

std::string Png(int width, int height) {
  Bytes png;
  EncodePng(Canvas(width, height, Rgba{40, 80, 160, 255}), png);
  return std::string(png.begin(), png.end());
}

// Everything start-up and the login window read, valid: a 1-link
// configuration with its close button's pictures and the login skin.
ArchiveFiles GoodSkin() {
  return {{"config/cg.txt", MinimalConfig()},
          {"config/main1.png", Png(120, 80)},
          {"config/1_n.png", Png(16, 12)},
          {"config/1_d.png", Png(16, 12)}};
}

ArchiveFiles SkinWith(const std::string& name, const std::string& data) {
  ArchiveFiles files = GoodSkin();
  files[name] = data;
  return files;
}

ArchiveFiles SkinWithout(const std::string& name) {
  ArchiveFiles files = GoodSkin();
  files.erase(name);
  return files;
}

// ---- PE headers of the launcher image

struct PeHeaders {
  size_t pe;            // "PE\0\0"
  size_t sectionCount;  // offset of NumberOfSections
  size_t lastSection;   // offset of the last section header
};

PeHeaders Headers(const Bytes& image) {
  PeHeaders h;
  h.pe = Get32(image, 0x3C);
  h.sectionCount = h.pe + 6;
  const size_t table = h.pe + 24 + Get16(image, h.pe + 20);
  h.lastSection = table + 40 * (Get16(image, h.sectionCount) - 1u);
  return h;
}

Bytes Packed(const ArchiveFiles& files) {
  Bytes image = LauncherImage();
  const Bytes archive = MakeArchive(files);
  image.insert(image.end(), archive.begin(), archive.end());
  return image;
}

// ---- ZIP structures of the appended archive

struct ZipEntryAt {
  size_t central;  // central header
  size_t local;    // local header
  size_t data;     // compressed data
};

size_t EndRecord(const Bytes& b) {
  for (size_t at = b.size() - 22;; --at) {
    if (Get32(b, at) == 0x06054b50) return at;
    if (at == 0) return 0;
  }
}

// An entry of the archive at the end of `b` (which starts at `base`).
ZipEntryAt FindEntry(const Bytes& b, size_t base, const std::string& name) {
  const size_t end = EndRecord(b);
  size_t at = base + Get32(b, end + 16);
  for (uint16_t i = 0; i < Get16(b, end + 10); ++i) {
    const uint16_t nameLength = Get16(b, at + 28);
    if (std::string(b.begin() + at + 46, b.begin() + at + 46 + nameLength) == name) {
      const size_t local = base + Get32(b, at + 42);
      return {at, local, local + 30 + Get16(b, local + 26) + Get16(b, local + 28)};
    }
    at += 46 + nameLength + Get16(b, at + 30) + Get16(b, at + 32);
  }
  ADD_FAILURE() << name << " not in the archive";
  return {0, 0, 0};
}

// The packed good skin with `damage` applied to its bytes; `base` is where
// the archive starts.
Bytes DamagedPackage(const ArchiveFiles& files, const std::function<void(Bytes&, size_t base)>& damage) {
  Bytes image = Packed(files);
  const size_t base = LauncherImage().size();
  damage(image, base);
  return image;
}

// Both headers of an entry claim `size` bytes uncompressed.
void ClaimSize(Bytes& b, size_t base, const std::string& name, uint32_t size) {
  const ZipEntryAt e = FindEntry(b, base, name);
  Set32(b, e.central + 24, size);
  Set32(b, e.local + 22, size);
}

// cg.txt long and repetitive, so that the writer deflates it.
std::string DeflatableConfig() {
  std::string text = MinimalConfig();
  for (int i = 0; i < 200; ++i) text += "; padding line " + std::to_string(i % 10) + "\r\n";
  return text;
}

enum class Outcome { Unloadable, Message, Silent, Opens };

struct DamageCase {
  const char* name;
  std::function<Bytes()> build;
  Outcome outcome;
  // UTF-8. Outcome::Message: the text shown. Outcome::Unloadable: the text
  // the launcher shows if the system runs the file after all; "" when the
  // process must then die before showing anything.
  const char* message = "";
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const char kNothingAppended[] = u8"没有附加配置文件,请打包配置文件";
const char kNotZip[] = u8"OpenZip失败";
const char kNoIni[] = u8"读取ini文件失败";
const char kNoPicture[] = u8"读取图片失败";

std::vector<DamageCase> Cases() {
  return {
      // The control: nothing damaged, the login window opens.
      {"intact", [] { return Packed(GoodSkin()); }, Outcome::Opens},

      // PE headers. Most of these damages make the file no executable at all.
      {"pe_header_truncated",
       [] {
         Bytes b = LauncherImage();
         b.resize(0x100);
         return b;
       },
       Outcome::Unloadable},
      {"lfanew_past_the_end",
       [] {
         Bytes b = Packed(GoodSkin());
         Set32(b, 0x3C, static_cast<uint32_t>(b.size() + 64));
         return b;
       },
       Outcome::Unloadable},
      {"huge_section_count",
       [] {
         Bytes b = Packed(GoodSkin());
         Set16(b, Headers(b).sectionCount, 0xFFFF);
         return b;
       },
       Outcome::Unloadable},
      // Whether Wine loads this one depends on the section: the launcher
      // takes a last section that does not end inside the file for one with
      // nothing after it.
      {"last_section_raw_data_past_the_end",
       [] {
         Bytes b = Packed(GoodSkin());
         Set32(b, Headers(b).lastSection + 16, 0x10000000);
         return b;
       },
       Outcome::Unloadable, kNothingAppended},
      {"zero_sections",
       [] {
         Bytes b = Packed(GoodSkin());
         Set16(b, Headers(b).sectionCount, 0);
         return b;
       },
       Outcome::Unloadable},
      {"last_section_swallows_the_archive",
       [] {
         Bytes b = Packed(GoodSkin());
         const size_t last = Headers(b).lastSection;
         Set32(b, last + 16, static_cast<uint32_t>(b.size() - Get32(b, last + 20)));
         return b;
       },
       Outcome::Message, kNothingAppended},

      // The end record and the central directory.
      {"end_record_directory_outside",
       [] {
         return DamagedPackage(GoodSkin(), [](Bytes& b, size_t) { Set32(b, EndRecord(b) + 16, 0x7FFFFFF0); });
       },
       Outcome::Message, kNotZip},
      {"directory_size_too_large",
       [] {
         return DamagedPackage(GoodSkin(), [](Bytes& b, size_t) {
           Set32(b, EndRecord(b) + 12, Get32(b, EndRecord(b) + 12) + 4096);
         });
       },
       Outcome::Message, kNotZip},
      // Too small a size shifts every offset the reader computes, so it
      // finds no entries where it looks.
      {"directory_size_too_small",
       [] {
         return DamagedPackage(GoodSkin(), [](Bytes& b, size_t) {
           Set32(b, EndRecord(b) + 12, Get32(b, EndRecord(b) + 12) - 10);
         });
       },
       Outcome::Message, kNoIni},
      {"end_record_cut_off",
       [] { return DamagedPackage(GoodSkin(), [](Bytes& b, size_t) { b.resize(EndRecord(b) + 10); }); },
       Outcome::Message, kNotZip},
      {"end_record_of_a_second_disk",
       [] { return DamagedPackage(GoodSkin(), [](Bytes& b, size_t) { Set16(b, EndRecord(b) + 4, 1); }); },
       Outcome::Message, kNotZip},
      {"entry_counts_disagree",
       [] { return DamagedPackage(GoodSkin(), [](Bytes& b, size_t) { Set16(b, EndRecord(b) + 8, 1); }); },
       Outcome::Message, kNotZip},
      {"local_header_offset_outside",
       [] {
         return DamagedPackage(GoodSkin(), [](Bytes& b, size_t base) {
           Set32(b, FindEntry(b, base, "config/cg.txt").central + 42, 0x7FFFFFF0);
         });
       },
       Outcome::Message, kNoIni},

      // config/cg.txt as an entry.
      {"config_crc_mismatch",
       [] {
         return DamagedPackage(GoodSkin(), [](Bytes& b, size_t base) {
           b[FindEntry(b, base, "config/cg.txt").data + 3] ^= 0x20;  // stored: a changed letter
         });
       },
       Outcome::Message, kNoIni},
      {"config_deflate_stream_broken",
       [] {
         return DamagedPackage(SkinWith("config/cg.txt", DeflatableConfig()), [](Bytes& b, size_t base) {
           const ZipEntryAt e = FindEntry(b, base, "config/cg.txt");
           for (size_t i = 0; i < 8; ++i) b[e.data + i] = 0xFF;
         });
       },
       Outcome::Message, kNoIni},
      {"config_claims_2_gb",
       [] {
         return DamagedPackage(
             GoodSkin(), [](Bytes& b, size_t base) { ClaimSize(b, base, "config/cg.txt", 0x80000000u); });
       },
       Outcome::Message, kNoIni},

      // config/cg.txt's text.
      {"config_binary_junk",
       [] {
         std::string junk(4096, '\0');
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919u) >> 3);
         return Packed(SkinWith("config/cg.txt", junk));
       },
       Outcome::Silent},
      {"config_empty", [] { return Packed(SkinWith("config/cg.txt", "")); }, Outcome::Silent},
      {"config_byte_order_mark_hides_global",
       [] { return Packed(SkinWith("config/cg.txt", "\xEF\xBB\xBF" + MinimalConfig())); }, Outcome::Silent},
      {"config_link_count_not_a_number",
       [] { return Packed(SkinWith("config/cg.txt", "[global]\r\nlinkCount=0x1\r\n")); }, Outcome::Silent},

      // config/main1.png, read at start-up.
      {"background_missing", [] { return Packed(SkinWithout("config/main1.png")); }, Outcome::Message,
       kNoPicture},
      {"background_crc_mismatch",
       [] {
         return DamagedPackage(GoodSkin(), [](Bytes& b, size_t base) {
           b[FindEntry(b, base, "config/main1.png").data + 20] ^= 0x01;
         });
       },
       Outcome::Message, kNoPicture},
      {"background_claims_2_gb",
       [] {
         return DamagedPackage(
             GoodSkin(), [](Bytes& b, size_t base) { ClaimSize(b, base, "config/main1.png", 0x80000000u); });
       },
       Outcome::Message, kNoPicture},
      // Over the size limit, judged from the header: refused as a missing
      // picture, before anything is decoded.
      {"background_over_limit", [] { return Packed(SkinWith("config/main1.png", Png(16385, 1))); },
       Outcome::Message, kNoPicture},
      {"background_claims_65535_square",
       [] {
         std::string png = Png(2, 2);
         for (size_t at : {16u, 20u}) png[at + 2] = png[at + 3] = '\xFF';
         return Packed(SkinWith("config/main1.png", png));
       },
       Outcome::Message, kNoPicture},
      // Bytes that do not decode still make a (broken) picture: start-up
      // goes on to the login window without a message.
      {"background_not_a_png", [] { return Packed(SkinWith("config/main1.png", "GIF89a, not a PNG")); },
       Outcome::Opens},
      {"background_truncated_png",
       [] { return Packed(SkinWith("config/main1.png", Png(120, 80).substr(0, 60))); }, Outcome::Opens},
      // A button picture that does not decode stops the building of the
      // login controls, silently.
      {"button_picture_not_a_png", [] { return Packed(SkinWith("config/1_n.png", "not a picture")); },
       Outcome::Opens},
  };
}

void SwitchOffCrashDialog() {
  // winedbg --auto, started by Wine for an unhandled exception, would wait
  // for a click on its dialog; without it the crashed process just ends.
  DWORD zero = 0;
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", L"ShowCrashDialog", REG_DWORD, &zero,
                  sizeof zero);
}

class DamagedPackageTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  static void SetUpTestSuite() { SwitchOffCrashDialog(); }
  // A package that gets as far as the login window puts its shortcut on the
  // desktop; all of them share one name, removed again here.
  void TearDown() override {
    wchar_t desktop[MAX_PATH] = L"";
    if (SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE))
      DeleteFileW((std::wstring(desktop) + L"\\damaged.lnk").c_str());
  }
};

// The process's windows that are not message boxes.
std::vector<HWND> OwnWindows(const DrivenProcess& process) {
  std::vector<HWND> windows;
  for (HWND hwnd : process.TopLevelWindows())
    if (!(ClassNameOf(hwnd) == "#32770" && GetDlgItem(hwnd, 0xFFFF))) windows.push_back(hwnd);
  return windows;
}

bool LoginWindowSettled(const DrivenProcess& process) {
  for (HWND skin : OwnWindows(process)) {
    if (GetWindow(skin, GW_OWNER)) continue;
    const RECT client = ScreenClientRect(skin);
    for (HWND layer : OwnWindows(process)) {
      const RECT rect = WindowRectOf(layer);
      if (GetWindow(layer, GW_OWNER) == skin && EqualRect(&rect, &client)) return true;
    }
  }
  return false;
}

TEST_P(DamagedPackageTest, GivesItsOutcomeAndEndsCleanly) {
  const DamageCase& c = GetParam();
  const std::string dir = ScratchDir(std::string("damaged_") + c.name);
  const std::string exe = dir + "\\damaged.exe";
  ASSERT_TRUE(WriteWholeFile(exe, c.build()));

  DrivenProcess launcher;
  Outcome outcome = c.outcome;
  if (outcome == Outcome::Unloadable) {
    if (!launcher.Start(exe, dir)) return;  // refused by the system
    if (*c.message) outcome = Outcome::Message;
  } else {
    ASSERT_TRUE(launcher.Start(exe, dir)) << "error " << GetLastError();
  }
  if (outcome == Outcome::Unloadable) {
    // Started after all: it must die before anything of ours shows.
    size_t windowsSeen = 0;
    const DWORD start = GetTickCount();
    while (!launcher.HasExited(10) && GetTickCount() - start < kTimeoutMs)
      windowsSeen += launcher.TopLevelWindows().size();
    EXPECT_TRUE(launcher.HasExited()) << "an unloadable image is still running";
    EXPECT_EQ(windowsSeen, 0u);
    return;
  }

  MessageBoxInfo box;
  switch (outcome) {
    case Outcome::Message: {
      ASSERT_TRUE(launcher.WaitForMessageBox(kTimeoutMs, &box)) << "no message box";
      EXPECT_EQ(box.caption, u8"启动失败");
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(OwnWindows(launcher).size(), 0u) << "a window besides the message box";
      AnswerMessageBox(box.hwnd, IDOK);
      break;
    }
    case Outcome::Silent: {
      size_t windowsSeen = 0;
      const DWORD start = GetTickCount();
      while (!launcher.HasExited(10) && GetTickCount() - start < kTimeoutMs)
        windowsSeen += launcher.TopLevelWindows().size();
      EXPECT_EQ(windowsSeen, 0u);
      break;
    }
    case Outcome::Opens: {
      // Up and settled, as a player sees it before closing it: the skin
      // window and, over its client area, the controls layer it owns.
      ASSERT_TRUE(
          WaitUntil([&] { return LoginWindowSettled(launcher) || launcher.HasExited(); }, kTimeoutMs));
      ASSERT_TRUE(LoginWindowSettled(launcher)) << "no login window";
      // Closing the login window (the one without an owner) ends the process.
      // Until it has ended, no message box may show: any that does is
      // answered, so that the end comes all the same, and reported.
      for (HWND hwnd : OwnWindows(launcher))
        if (!GetWindow(hwnd, GW_OWNER)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
      std::string boxes;
      const DWORD closing = GetTickCount();
      while (!launcher.HasExited(10) && GetTickCount() - closing < kTimeoutMs) {
        if (launcher.WaitForMessageBox(0, &box)) {
          boxes += " \"" + box.text + "\"";
          AnswerMessageBox(box.hwnd, IDOK);
          WaitUntil([&] { return !IsWindow(box.hwnd); }, kTimeoutMs);
        }
      }
      EXPECT_EQ(boxes, "") << "message box(es) after the login window opened";
      break;
    }
    case Outcome::Unloadable:
      break;
  }
  DWORD code = 1234;
  ASSERT_TRUE(launcher.WaitForExit(kTimeoutMs, &code)) << "still running: hung";
  EXPECT_EQ(code, 0u) << "crashed or failed";
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedPackageTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
