// The launcher's configuration: "config/cg.txt" from the self-archive, parsed
// into fixed records that every window reads and nobody changes after start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Only the byte-string CSimpleIniA is used. Without SI_NO_CONVERSION SimpleIni
// picks its Win32 converter on Windows, which drags in <windows.h> and compares
// names with the code page's rules. Debian's SimpleIni.h keeps the template
// definitions behind SI_IMPLEMENTATION (its shared library instantiates only
// the default variant), so every user compiles them in. The build defines both
// for everyone linking the core, so all translation units agree.
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#include <SimpleIni.h>

#include "config/text_field.h"
#include "config/zip_archive.h"

// Keys of [global] apart from gameheader, the counts and edgeImage1..8.
// Text fields hold the value cut to their width minus one byte (CutTextField).
struct GlobalSettings {
  int32_t top = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t topLeftImage = 0;
  int32_t topRightImage = 0;
  int32_t bottomLeftImage = 0;
  int32_t bottomRight = 0;
  int32_t topImage = 0;
  int32_t leftImage = 0;
  int32_t logx = 0;
  int32_t logy = 0;
  int32_t titlex = 0;
  int32_t titley = 0;
  int32_t titleWidth = 0;
  int32_t titleHeight = 0;
  int32_t htmlHeadHeight = 0;
  int32_t force = 0;
  std::string title;             // 128
  std::string from;              // 64
  std::string initname;          // 64
  std::string firstUrl;          // 128
  std::string notifyTitle;       // 64; the key is spelled "notityTitle"
  std::string notifyCloseTitle;  // 64
  std::string clearFlashTitle;   // 64
  std::string clearFlashMsg;     // 128
  std::string versionUrl;        // 128
  std::string exeUrl;            // 128
  int32_t port = 0;
  std::string server;    // 64
  std::string version;   // 64
  std::string closeMsg;  // 64
  int32_t titleColor = 0;
  int32_t loginCenterColor = 0;
  int32_t minGameWidth = 0;
  int32_t minGameHeight = 0;
  // Our additions to the classic keys:
  std::string updateKey;     // 128: public key that update executables must be signed with
  std::string ipLookupUrl;   // 256: page that reports the player's external address
  std::string bridgeHosts;   // 256: further hosts whose pages may call the script bridge
  std::string handOffHosts;  // 256: the hosts a hand-off may lead to; empty: any
  std::string engine;        // 16: the pages' engine on Windows (browser/engine_choice.h); empty: auto
  int32_t browserMode = 0;   // the browser control's document mode for our executable; 0: leave it
  int32_t gpuRendering = 0;  // 1: hardware rendering for the browser control, 0: software
};

// One [linkN] section: a control of the login window.
struct LinkEntry {
  std::string url;  // 256
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t type = 0;
};

// One [gamePicN] section: a sprite strip of "config/style.png"; frame k starts
// at y + k * (height + interval).
struct GamePicEntry {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t interval = 0;
  int32_t count = 0;
};

// One [gamebuttonN] section: a title-bar button of the game window.
struct GameButtonEntry {
  int32_t x = 0;
  int32_t y = 0;
  int32_t type = 0;
  int32_t image = 0;
  int32_t color = 0;
  int32_t shortCut = 0;
  std::string title;  // 32
  std::string url;    // 256
  std::string tips;   // 32
};

// One [menuN] section: an entry of the game window's settings menu.
struct MenuEntry {
  std::string title;  // 32
  int32_t type = 0;
  int32_t shortCut = 0;
};

// The settings as data, for tools that check a cg.txt. `section` is "global"
// for [global]; otherwise it is the name of a numbered section without its
// number ("link" stands for [link1], [link2], ...).
struct TextFieldInfo {
  const char* section;
  const char* key;
  size_t width;              // bytes including the terminator
  const char* defaultValue;  // when the key is absent
};
struct IntegerKeyInfo {
  const char* section;
  const char* key;
  int32_t defaultValue;  // when the key is absent (present but empty reads 0)
};
const std::vector<TextFieldInfo>& TextFieldTable();
// Every key read as a number, counts included; all are decimal only.
const std::vector<IntegerKeyInfo>& IntegerKeyTable();

// Section counts are used as given, except that 0 and below read no section
// and anything above kMaxSectionCount reads kMaxSectionCount sections.
constexpr int32_t kMaxSectionCount = 99999;
int32_t ClampSectionCount(int32_t count);

// The name the program goes by where the configuration may name it: the
// desktop shortcut and the caption of the close and restart questions.
// initname when it is not empty, else ExecutableStem(exePath).
std::string ProgramName(const std::string& initname, const std::string& exePath,
                        LeadBytePredicate isLead = IsGbkLeadByte);

// The entry every build reads its configuration from.
constexpr char kConfigEntryName[] = "config/cg.txt";

class LauncherConfig {
 public:
  LauncherConfig();
  LauncherConfig(const LauncherConfig&) = delete;
  LauncherConfig& operator=(const LauncherConfig&) = delete;

  // Start-up failures are reported through this (UTF-8 text); the Windows
  // application installs a message box. Without one, reports are dropped.
  using FailureReporter = void (*)(const char* utf8Text);
  void SetFailureReporter(FailureReporter reporter);
  void ReportFailure(const char* utf8Text) const;

  // The self-archive over an executable image already in memory. The image
  // must stay in place as long as this object lives. Reports nothing.
  enum class ArchiveOpenResult { Ok, NothingAppended, NotZip };
  ArchiveOpenResult OpenArchiveImage(const uint8_t* image, size_t size);
  // Maps the running executable's own file and opens its self-archive,
  // reporting failures (launcher_config_win.cpp, launcher_config_gtk.cpp).
  bool OpenSelfArchive();
  // Its last step: OpenArchiveImage over the mapped file, reporting a file
  // with nothing appended or with no readable archive as start-up does.
  bool OpenMappedSelfImage(const uint8_t* image, size_t size);
  // False when the entry is missing or damaged, or no archive is open.
  bool ReadArchiveEntry(const char* name, std::vector<uint8_t>& out) const;
  const ZipArchive& Archive() const;

  // Reads the entry and hands it to LoadConfigData; a missing entry is
  // reported as u8"读取ini文件失败".
  bool LoadConfigFile(const char* entryName);
  // Loads INI text (replacing anything loaded before); a negative result of
  // the reader is reported as u8"装载ini文件失败".
  bool LoadConfigData(const char* data, size_t length);
  // Fills the records from the loaded text. False, silently, when linkCount
  // is below 1; the lists are then empty.
  bool ParseConfig();
  // The configuration steps of start-up once the archive is open:
  // LoadConfigFile(kConfigEntryName), then ParseConfig.
  bool LoadAndParseConfig();
  // Another build's configuration, read as that build's start-up would read
  // its own: image is the whole executable file in memory (it must outlive
  // this object). False wherever that start-up would stop.
  bool LoadBuildImage(const uint8_t* image, size_t size);

  // Section and key names are compared without regard to ASCII case.
  // GetString: the value, or `def` when the section or key is absent; the
  // pointer stays valid as long as this object and its loaded text.
  const char* GetString(const char* section, const char* key, const char* def) const;
  // GetInt: ParseDecimal of the value, or `def` when absent.
  int32_t GetInt(const char* section, const char* key, int32_t def) const;

  const GlobalSettings& GetSettings() const { return m_settings; }
  const std::vector<LinkEntry>& GetLinks() const { return m_links; }
  const std::vector<GamePicEntry>& GetGamePics() const { return m_gamePics; }
  const std::vector<GameButtonEntry>& GetGameButtons() const { return m_gameButtons; }
  const std::vector<MenuEntry>& GetMenus() const { return m_menus; }
  const std::array<int32_t, 8>& GetEdgeImages() const { return m_edgeImages; }
  const std::string& GetGameHeader() const { return m_gameHeader; }
  // linkCount as written in the file (before any clamping).
  int32_t GetLinkCount() const { return m_linkCount; }
  const CSimpleIniA& Ini() const { return m_ini; }

 private:
  CSimpleIniA m_ini;
  ZipArchive m_archive;
  std::string m_gameHeader;
  std::vector<LinkEntry> m_links;
  std::vector<GamePicEntry> m_gamePics;
  std::vector<GameButtonEntry> m_gameButtons;
  GlobalSettings m_settings;
  std::vector<MenuEntry> m_menus;
  std::array<int32_t, 8> m_edgeImages{};
  int32_t m_linkCount = 0;
  FailureReporter m_failureReporter = nullptr;
};
