/*
 * Turns a branded Linux launcher into a Debian package. RunDebCli parses the arguments into
 * DebOptions and hands them to RunDebCommand, which checks them, reads the launcher and lets
 * ReadFacts derive name, version, architecture and icon from it. DataEntries lays out the
 * installed files from those facts, and BuildPackage adds the control data and wraps everything
 * up. The package is built wholly in memory and written in the last step, so a refusal before that
 * leaves the output path untouched. Helpers report failure through a text, to which RunDebCommand
 * adds the command's prefix.
 */
#include "deb_command.h"

#include <cstdlib>
#include <ctime>

#include "app/desktop_entry_rules.h"
#include "config/launcher_config.h"
#include "console_text.h"
#include "deb_archive.h"
#include "executable_file.h"
#include "file_io.h"
#include "png_probe.h"

namespace {

constexpr const char kIconEntry[] = "config/icon.png";

// The lead-byte test handed to ProgramName. The name has been through OneLine and is UTF-8 by
// then, so the GBK rule, where a lead byte claims the byte after it, must not be applied to it.
bool NoLeadBytes(unsigned char) { return false; }

// Compares plain ranges because isalnum follows the locale, while package names and versions allow
// ASCII only.
bool IsLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Debian policy 5.6.1: lower-case letters, digits, '+', '-', '.'; at least
// two characters, starting with a letter or digit.
bool IsPackageName(const std::string& name) {
  // The size is tested first, so name[0] exists when it is read.
  if (name.size() < 2 || !IsLowerAlnum(name[0])) return false;
  for (char c : name)
    if (!IsLowerAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Debian policy 5.6.12, without epoch or revision: starts with a digit, then
// letters, digits, '.', '+', '~'.
bool IsUpstreamVersion(const std::string& version) {
  if (version.empty() || version[0] < '0' || version[0] > '9') return false;
  for (char c : version)
    if (!IsLowerAlnum(c) && !(c >= 'A' && c <= 'Z') && c != '.' && c != '+' && c != '~') return false;
  return true;
}

bool IsMaintainer(const std::string& text) {
  const size_t open = text.find('<');
  const size_t at = text.find('@', open == std::string::npos ? 0 : open);
  return open != std::string::npos && open > 0 && at != std::string::npos && text.back() == '>' &&
         text.find_first_of("\r\n") == std::string::npos;
}

// Debian's name of the machine an ELF image is for; "" for others.
std::string DebianArchitecture(const ElfFileInfo& elf) {
  // The numbers are ELF machine codes. The word size is tested too, since machine 62 also occurs
  // in 32-bit files (the x32 ABI), which amd64 does not describe.
  if (elf.machine == 62 && elf.elf64) return "amd64";
  if (elf.machine == 183 && elf.elf64) return "arm64";
  if (elf.machine == 3 && !elf.elf64) return "i386";
  return std::string();
}

// SOURCE_DATE_EPOCH when set (reproducible builds), else now.
int64_t PackageTime() {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  // An empty variable counts as unset. Text that does not start with a number gives 0, that is,
  // 1970.
  if (fixed && *fixed) return std::strtoll(fixed, nullptr, 10);
  return static_cast<int64_t>(std::time(nullptr));
}

// Formats a time in UTC as, for example, "Thu, 01 Jan 1970 00:00:00 +0000". The day and month
// names come from the tables here because strftime would take them from the locale.
// DefaultCopyright cuts the year out by position, so the layout must keep its widths.
std::string Rfc2822Date(int64_t when) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm utc{};
#ifdef _WIN32
  // The Microsoft function takes the result first and the time second, the reverse of gmtime_r.
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string BaseName(const std::string& path) {
  // Both separators count, since the output path may be a Windows one.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A configuration text for a UTF-8 file, one line, no control characters.
std::string OneLine(const std::string& gbk) {
  std::string utf8;
  if (!GbkToUtf8(gbk, utf8)) utf8 = gbk;
  std::string line;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there,
  // compare below 0x20 and turn into blanks. Line breaks become blanks too, so a value cannot add
  // lines to the files built from it.
  for (char c : utf8) line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return line;
}

// What ReadFacts finds out and the file builders below rely on. It is complete only when ReadFacts
// returned true; iconSize is then set if, and only if, icon is not empty.
struct PackageFacts {
  std::string name;       // shown to players (UTF-8)
  std::string entryFile;  // the desktop entry's file name
  std::string version;
  std::string architecture;
  std::vector<uint8_t> icon;  // PNG, may be empty
  int iconSize = 0;
};

std::string DesktopEntry(const DebOptions& o, const PackageFacts& f) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + f.name + "\nComment=" + f.name +
                      "\nExec=/usr/games/" + o.package + "\nTerminal=false\nCategories=Game;\n";
  // A bare icon name is looked up in the icon theme, so it must equal the name, without ".png", of
  // the file DataEntries puts in the hicolor folders. Without an icon file the line is left out.
  if (!f.icon.empty()) entry += "Icon=" + o.package + "\n";
  return entry;
}

// Installed-Size is in KiB, rounded up: 1025 bytes give (1025 + 1023) / 1024 = 2. The lines of the
// long description start with a blank, which marks them as a continuation of the field; without it
// they would be read as new fields.
std::string Control(const DebOptions& o, const PackageFacts& f, uint64_t installedBytes) {
  return "Package: " + o.package + "\nVersion: " + f.version + "\nArchitecture: " + f.architecture +
         "\nMaintainer: " + o.maintainer +
         "\nInstalled-Size: " + std::to_string((installedBytes + 1023) / 1024) +
         "\nDepends: " + LauncherDepends() + "\nRecommends: " + LauncherRecommends() +
         "\nSection: games\nPriority: optional\nDescription: game client for " + f.name +
         "\n The game client of " + f.name +
         ": its login window and game window,\n which show the game's own pages.\n";
}

// The layout is fixed by the Debian changelog format: changes are indented by two blanks, and the
// closing line starts with " -- " and has two blanks between maintainer and date.
std::string Changelog(const DebOptions& o, const PackageFacts& f, int64_t when) {
  return o.package + " (" + f.version + ") unstable; urgency=medium\n\n  * Release " + f.version +
         ", packed by launcher-pack.\n\n -- " + o.maintainer + "  " + Rfc2822Date(when) + "\n";
}

// Section 6 (games); ASCII only, so every man reader shows it.
std::string ManualPage(const DebOptions& o) {
  std::string upper = o.package;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The "\-" is a literal minus sign in roff, the usual separator between name and summary in the
  // NAME section, which the whatis index is built from.
  return ".TH " + upper + " 6\n.SH NAME\n" + o.package + " \\- game client\n.SH SYNOPSIS\n.B " + o.package +
         "\n.SH DESCRIPTION\n.B " + o.package +
         "\nshows the game's login window, then the game window with the game's pages.\nIt takes no "
         "options.\n";
}

std::string DefaultCopyright(const DebOptions& o, int64_t when) {
  // In "Thu, 01 Jan 1970 ..." the year starts at index 12. It is the year in UTC, as in the
  // changelog.
  const std::string year = Rfc2822Date(when).substr(12, 4);
  return "This package holds the game client of its maintainer, made with launcher-pack.\n\nCopyright (C) " +
         year + " " + o.maintainer +
         "\n\nAll rights reserved; the game client may be installed and used by players of the game.\n";
}

// The facts of the package from the branded launcher; false with why.
bool ReadFacts(const DebOptions& o, const std::vector<uint8_t>& image, PackageFacts& f, std::string& why) {
  ExecutableInfo exe;
  if (!ReadExecutableInfo(image.data(), image.size(), exe, why)) return false;
  // A PE file gets an empty architecture, so it and an ELF file for another machine are refused by
  // the same test.
  f.architecture = exe.isPe ? std::string() : DebianArchitecture(exe.elf);
  if (f.architecture.empty()) {
    why = "not a Linux launcher (" + DescribeExecutable(exe) +
          "): give the launcher packed from build/native/src/app/launcher";
    return false;
  }
  LauncherConfig config;
  // The archive must open before the configuration in it can be parsed; || keeps that order and
  // stops at the first failure.
  if (config.OpenArchiveImage(image.data(), image.size()) != LauncherConfig::ArchiveOpenResult::Ok ||
      !config.LoadAndParseConfig()) {
    why = "carries no skin the launcher can start with (run launcher-pack list on it)";
    return false;
  }
  const GlobalSettings& s = config.GetSettings();
  // The name and the entry's file name the launcher gives its own entry in
  // the player's applications folder (desktop_entry_gtk.cpp, for
  // /usr/games/PACKAGE): the same desktop file name there overrides the
  // package's, so the menu shows the game once, not twice, after its first
  // start.
  f.name = ProgramName(OneLine(s.initname), o.package, &NoLeadBytes);
  if (!BuildDesktopEntryFileName(f.name, f.entryFile)) {
    why = "initname \"" + TerminalSafe(f.name) + "\" cannot name a desktop entry file";
    return false;
  }
  // --version wins over the configuration. An empty --version counts as not given, and the hint in
  // the message below follows the same test.
  f.version = o.version.empty() ? s.version : o.version;
  if (!IsUpstreamVersion(f.version)) {
    why = "version \"" + TerminalSafe(f.version) +
          "\" is no Debian version (it starts with a digit; letters, digits, . + ~ follow): " +
          (o.version.empty() ? "set version= in cg.txt or give --version" : "give another --version");
    return false;
  }
  if (!o.iconPath.empty()) {
    if (!ReadFileBytes(o.iconPath, f.icon, why)) {
      // Names the icon file, because the caller would otherwise blame the launcher's path alone.
      why = o.iconPath + ": " + why;
      return false;
    }
  } else {
    // The result is not checked because an icon is optional: while f.icon stays empty, the package
    // is built without one.
    config.ReadArchiveEntry(kIconEntry, f.icon);
  }
  if (!f.icon.empty()) {
    PngProbe probe;
    // Width and height must be equal because iconSize keeps only the width, and DataEntries names
    // the theme folder from it, as in "48x48".
    if (!ProbePng(f.icon, probe) || probe.width != probe.height || probe.width < 16) {
      why = (o.iconPath.empty() ? std::string(kIconEntry) : o.iconPath) +
            ": the icon must be a square PNG of at least 16 pixels";
      return false;
    }
    f.iconSize = probe.width;
  }
  return true;
}

std::vector<TarEntry> DataEntries(const DebOptions& o, const PackageFacts& f,
                                  const std::vector<uint8_t>& image, const std::vector<uint8_t>& copyright,
                                  int64_t when) {
  std::vector<uint8_t> changelog, manual;
  Gzip(Bytes(Changelog(o, f, when)), changelog);
  Gzip(Bytes(ManualPage(o)), manual);
  const std::string doc = "./usr/share/doc/" + o.package + "/";
  // Each folder is listed before what lies in it, so unpacking in order finds the parent in place.
  // Paths start with "./", which BuildPackage relies on when it cuts two characters off for
  // md5sums, and folders end with '/', which gives them their tar type.
  std::vector<TarEntry> entries = {
      {"./", 0755, {}},
      {"./usr/", 0755, {}},
      {"./usr/games/", 0755, {}},
      // No write permission for anyone, root included: the launcher then
      // leaves its own file to the package manager.
      {"./usr/games/" + o.package, 0555, image},
      {"./usr/share/", 0755, {}},
      {"./usr/share/applications/", 0755, {}},
      {"./usr/share/applications/" + f.entryFile, 0644, Bytes(DesktopEntry(o, f))},
      {"./usr/share/doc/", 0755, {}},
      {doc, 0755, {}},
      {doc + "changelog.gz", 0644, changelog},
      {doc + "copyright", 0644, copyright},
      {"./usr/share/man/", 0755, {}},
      {"./usr/share/man/man6/", 0755, {}},
      {"./usr/share/man/man6/" + o.package + ".6.gz", 0644, manual},
  };
  if (!f.icon.empty()) {
    // For a 48-pixel icon the file lands in hicolor/48x48/apps. These folders are added only with
    // an icon, so that a package without one holds no empty folders.
    const std::string size = std::to_string(f.iconSize) + "x" + std::to_string(f.iconSize);
    for (const std::string& folder :
         {std::string("./usr/share/icons/"), std::string("./usr/share/icons/hicolor/"),
          "./usr/share/icons/hicolor/" + size + "/", "./usr/share/icons/hicolor/" + size + "/apps/"})
      entries.push_back({folder, 0755, {}});
    entries.push_back({"./usr/share/icons/hicolor/" + size + "/apps/" + o.package + ".png", 0644, f.icon});
  }
  return entries;
}

// The package's bytes: control data (with the md5sums of data's files) and
// data, each a gzipped tarball, in an ar archive.
bool BuildPackage(const std::vector<TarEntry>& data, const DebOptions& o, const PackageFacts& facts,
                  int64_t when, std::vector<uint8_t>& deb, std::string& why) {
  uint64_t installed = 0;
  std::string md5sums;
  for (const TarEntry& e : data) {
    // Folders have no content to sum and add nothing to the installed size.
    if (e.path.back() == '/') continue;
    installed += e.data.size();
    // The md5sums format is the sum, two blanks and the path without a leading "./":
    // "./usr/games/game" is listed as "usr/games/game".
    md5sums += Md5Hex(e.data) + "  " + e.path.substr(2) + "\n";
  }
  // Built after the loop, because both the control file and md5sums depend on its totals.
  const std::vector<TarEntry> control = {{"./", 0755, {}},
                                         {"./control", 0644, Bytes(Control(o, facts, installed))},
                                         {"./md5sums", 0644, Bytes(md5sums)}};
  std::vector<uint8_t> dataTar, controlTar, dataGz, controlGz;
  if (!BuildTar(data, when, dataTar) || !BuildTar(control, when, controlTar)) {
    why = "--package is too long for the package's file names";
    return false;
  }
  if (!Gzip(dataTar, dataGz) || !Gzip(controlTar, controlGz)) {
    why = "compression failed";
    return false;
  }
  // The order is part of the format: dpkg expects debian-binary first, then the control tarball,
  // then the data.
  deb = BuildAr({{"debian-binary", Bytes("2.0\n")}, {"control.tar.gz", controlGz}, {"data.tar.gz", dataGz}},
                when);
  return true;
}

}  // namespace

// Control puts this text after "Depends: " on a single line, so the pieces must join without line
// breaks and keep the ", " between packages.
std::string LauncherDepends() {
  return "libc6 (>= 2.34), libgcc-s1, libstdc++6 (>= 12), libglib2.0-0 (>= 2.74), libgtk-3-0 (>= 3.24), "
         "libcairo2, libpango-1.0-0, libpangocairo-1.0-0, libgdk-pixbuf-2.0-0, libminizip1, zlib1g, "
         "libwebkit2gtk-4.1-0 (>= "
         "2.40), "
         "libjavascriptcoregtk-4.1-0 (>= 2.40), libsoup-3.0-0, libgnutls30";
}

// Packages apt installs by default but the launcher's package can be installed without, unlike
// those in LauncherDepends.
std::string LauncherRecommends() {
  return "gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav";
}

// Option texts are checked before any file is read. Whatever ReadFacts refuses, an unreadable
// --icon included, returns kExitProblems; bad options, other files that cannot be read, and build
// or write failures return kExitCannotRun.
int RunDebCommand(const DebOptions& o, CommandOutput& output) {
  const std::string prefix = "launcher-pack deb: ";
  if (!IsPackageName(o.package)) {
    output.err += prefix + "--package \"" + TerminalSafe(o.package) +
                  "\" is no Debian package name (lower-case letters, digits, + - . ; two or more, "
                  "starting with a letter or digit)\n";
    return kExitCannotRun;
  }
  if (!IsMaintainer(o.maintainer)) {
    output.err += prefix + "--maintainer must read \"Name <address@example.com>\"\n";
    return kExitCannotRun;
  }
  std::vector<uint8_t> image;
  std::string why;
  if (!ReadFileBytes(o.exePath, image, why)) {
    output.err += prefix + o.exePath + ": " + why + "\n";
    return kExitCannotRun;
  }
  PackageFacts facts;
  if (!ReadFacts(o, image, facts, why)) {
    // The launcher's path is put in front only when the reason does not already begin with it, so
    // it is not printed twice.
    output.err +=
        prefix + (why.compare(0, o.exePath.size(), o.exePath) == 0 ? "" : o.exePath + ": ") + why + "\n";
    return kExitProblems;
  }
  const int64_t when = PackageTime();
  std::vector<uint8_t> copyright = Bytes(DefaultCopyright(o, when));
  if (!o.copyrightPath.empty() && !ReadFileBytes(o.copyrightPath, copyright, why)) {
    output.err += prefix + o.copyrightPath + ": " + why + "\n";
    return kExitCannotRun;
  }

  std::vector<uint8_t> deb;
  if (!BuildPackage(DataEntries(o, facts, image, copyright, when), o, facts, when, deb, why)) {
    output.err += prefix + why + "\n";
    return kExitCannotRun;
  }
  if (!WriteFileAtomically(o.outPath, deb, nullptr, why)) {
    output.err += prefix + why + "\n";
    return kExitCannotRun;
  }
  output.out += "wrote " + o.outPath + ": " + o.package + " " + facts.version + " (" + facts.architecture +
                "), /usr/games/" + o.package + " with its desktop entry" +
                (facts.icon.empty() ? std::string(" (no icon: give --icon or add icon.png to the skin)")
                                    : " and icon") +
                "\n";
  output.out += "players install it with: sudo apt install ./" + BaseName(o.outPath) +
                " (apt fetches GTK 3 and WebKitGTK 4.1); the launcher does not update itself when installed "
                "so: publish a new package for each release\n";
  return kExitOk;
}

int RunDebCli(const std::vector<std::string>& args, CommandOutput& output) {
  DebOptions o;
  const std::pair<const char*, std::string*> options[] = {
      {"--exe", &o.exePath},     {"--package", &o.package}, {"--maintainer", &o.maintainer},
      {"--version", &o.version}, {"--icon", &o.iconPath},   {"--copyright", &o.copyrightPath},
      {"-o", &o.outPath},        {"--output", &o.outPath}};
  // Starts at 1, so args[0] is not treated as an option.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      output.out += UsageText();
      return kExitOk;
    }
    bool matched = false;
    for (const auto& opt : options) {
      const std::string name = opt.first;
      // Both "--version 1.2" and "--version=1.2" are accepted; in the second form the first 10
      // characters are compared with "--version=" and the value starts at index 10. The separate
      // form takes the next argument whatever it looks like. An option that comes last without a
      // value matches neither form and is reported as unexpected.
      if (args[i] == name && i + 1 < args.size()) {
        *opt.second = args[++i];
        matched = true;
      } else if (args[i].compare(0, name.size() + 1, name + "=") == 0) {
        *opt.second = args[i].substr(name.size() + 1);
        matched = true;
      }
      // Stopping here is needed: i may now stand on the value, which must not be compared with the
      // remaining option names.
      if (matched) break;
    }
    if (!matched) {
      output.err += "launcher-pack: deb: unexpected argument " + args[i] + "\n\n" + UsageText();
      return kExitCannotRun;
    }
  }
  if (o.exePath.empty() || o.package.empty() || o.maintainer.empty() || o.outPath.empty()) {
    output.err += "launcher-pack: deb needs --exe, --package, --maintainer and -o\n\n" + UsageText();
    return kExitCannotRun;
  }
  return RunDebCommand(o, output);
}
