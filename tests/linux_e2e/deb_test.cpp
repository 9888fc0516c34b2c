// The Debian package of a branded Linux launcher, as Debian's own tools and
// a player's machine see it: dpkg-deb reads its control data and contents,
// lintian finds no errors, every library the launcher links comes from a
// package it depends on, apt would install it here, and installed into a
// scratch root by dpkg it starts, shows the login window and leaves its own
// file alone when a newer build is offered (the operator updates by a new
// package); dpkg removes it without a trace.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

const char kTitle[] = u8"星陨传说";
const char kPackage[] = "xingyun-test";
const char kVersionPath[] = "/update/version.txt";  // the sample skin's versionUrl
// The file name the launcher gives its own menu entry (the sample's
// initname): the package's entry has it too, so the launcher's entry in the
// player's folder takes its place instead of standing beside it.
const char kEntry[] = u8"game-launcher.星陨传说.desktop";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A square RGBA PNG of n x n pixels, written by launcher-pack's own test
// helper.
void WriteIcon(const std::string& path, uint32_t n) { WriteBytes(path, MakePng(n, n)); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The Depends field's package names, without versions.
std::set<std::string> DependedOn(const std::string& depends) {
  std::set<std::string> names;
  std::istringstream in(depends);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    names.insert(item.substr(start, item.find_first_of(" (\n", start) - start));
  }
  return names;
}

class LinuxDebPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new ScratchDir;
    s_server = new PageServer("127.0.0.1");
    const std::string skin = *s_folder / "skin";
    const std::string game = *s_folder / "game";
    ASSERT_TRUE(CopySampleSkin(skin, s_server->Origin(),
                               {"server=127.0.0.1", "port=" + std::to_string(s_server->Port())}));
    // The skin's own icon.png, which `deb` takes when given no --icon.
    WriteIcon(skin + "/icon.png", 256);
    ASSERT_TRUE(PackLauncher(skin, game));
    std::string out;
    ASSERT_EQ(RunProgram(Quote(LAUNCHER_PACK_EXE) + " deb --exe " + Quote(game) + " --package " + kPackage +
                             " --maintainer 'Test Operator <ops@example.com>' -o " + Quote(Deb()),
                         out),
              0)
        << out;
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_folder;
  }
  static std::string Deb() { return *s_folder / "xingyun-test.deb"; }

  static std::string Run(const std::string& command, int expected = 0) {
    std::string out;
    EXPECT_EQ(RunProgram(command, out), expected) << command << "\n" << out;
    return out;
  }

  static ScratchDir* s_folder;
  static PageServer* s_server;
};

ScratchDir* LinuxDebPackage::s_folder = nullptr;
PageServer* LinuxDebPackage::s_server = nullptr;

TEST_F(LinuxDebPackage, DeclaresWhatTheLauncherNeedsAndTheMediaPlugins) {
  const std::string depends = Run("dpkg-deb --field " + Quote(Deb()) + " Depends");
  const std::set<std::string> names = DependedOn(depends);
  for (const char* needed :
       {"libgtk-3-0", "libwebkit2gtk-4.1-0", "libjavascriptcoregtk-4.1-0", "libsoup-3.0-0", "libgnutls30"})
    EXPECT_TRUE(names.count(needed)) << needed << " in " << depends;
  // Every library the launcher's own file links comes from a package named
  // there, as dpkg -S says on this system.
  for (const std::string& line : Lines(Run("LC_ALL=C readelf -d " + Quote(LAUNCHER_EXE)))) {
    const size_t open = line.find("Shared library: [");
    if (open == std::string::npos) continue;
    const std::string soname = line.substr(open + 17, line.find(']', open) - open - 17);
    const std::string owner =
        Run("dpkg -S " + Quote("*/" + soname) + " | grep -v -e -dev -e :i386 | head -1");
    const std::string package = owner.substr(0, owner.find(':'));
    EXPECT_TRUE(names.count(package)) << soname << " comes from " << package << ", not in " << depends;
  }
  const std::string recommends = Run("dpkg-deb --field " + Quote(Deb()) + " Recommends");
  for (const char* plugin : {"gstreamer1.0-plugins-good", "gstreamer1.0-plugins-bad", "gstreamer1.0-libav"})
    EXPECT_NE(recommends.find(plugin), std::string::npos) << recommends;
  EXPECT_EQ(Run("dpkg-deb --field " + Quote(Deb()) + " Package Version Architecture"),
            std::string("Package: ") + kPackage + "\nVersion: 1.0\nArchitecture: amd64\n");
}

TEST_F(LinuxDebPackage, CarriesTheLauncherReadOnlyItsEntryIconAndCopyright) {
  const std::string contents = Run("dpkg-deb --contents " + Quote(Deb()));
  const std::string games = std::string("./usr/games/") + kPackage;
  const std::vector<std::pair<std::string, std::string>> wanted = {
      {games, "-r-xr-xr-x root/root"},
      {std::string("./usr/share/applications/") + kEntry, "-rw-r--r-- root/root"},
      {std::string("./usr/share/icons/hicolor/256x256/apps/") + kPackage + ".png", "-rw-r--r-- root/root"},
      {std::string("./usr/share/doc/") + kPackage + "/copyright", "-rw-r--r-- root/root"},
      {std::string("./usr/share/doc/") + kPackage + "/changelog.gz", "-rw-r--r-- root/root"},
  };
  for (const auto& w : wanted) {
    bool found = false;
    for (const std::string& line : Lines(contents))
      if (line.size() > w.first.size() &&
          line.compare(line.size() - w.first.size(), w.first.size(), w.first) == 0 &&
          line.compare(0, w.second.size(), w.second) == 0)
        found = true;
    EXPECT_TRUE(found) << w.second << " " << w.first << " in\n" << contents;
  }
  // The launcher inside is the packed file, byte for byte.
  ScratchDir unpacked;
  Run("dpkg-deb -x " + Quote(Deb()) + " " + Quote(unpacked.Path()));
  EXPECT_TRUE(ReadBytes(unpacked.Path() + games.substr(1)) == ReadBytes(*s_folder / "game"));
  const std::string entry = Trimmed(ReadBytes(unpacked / (std::string("usr/share/applications/") + kEntry)));
  EXPECT_NE(entry.find(std::string("Name=") + kTitle + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find(std::string("Exec=/usr/games/") + kPackage + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find(std::string("Icon=") + kPackage), std::string::npos) << entry;
  // The md5sums the control data lists hold for the files unpacked.
  Run("cd " + Quote(unpacked.Path()) + " && dpkg-deb --ctrl-tarfile " + Quote(Deb()) +
      " | tar -xO ./md5sums | md5sum -c --quiet");
}

TEST_F(LinuxDebPackage, LintianFindsNoErrors) {
  if (RunCommand("command -v lintian >/dev/null") != 0)
    GTEST_FAIL() << "lintian is missing (scripts/setup installs it)";
  std::string out;
  RunProgram("lintian --tag-display-limit 0 " + Quote(Deb()) + " 2>&1", out);
  for (const std::string& line : Lines(out)) EXPECT_NE(line.compare(0, 3, "E: "), 0) << out;
}

TEST_F(LinuxDebPackage, AptWouldInstallItHereWithNothingMissing) {
  const std::string plan =
      Run("apt-get install --simulate --no-install-recommends " + Quote(Deb()) + " 2>&1");
  EXPECT_NE(plan.find(std::string("Inst ") + kPackage + " "), std::string::npos) << plan;
  // Every dependency is on this machine already: only the package itself.
  size_t installs = 0;
  for (const std::string& line : Lines(plan)) installs += line.compare(0, 5, "Inst ") == 0;
  EXPECT_EQ(installs, 1u) << plan;
}

// A newer build is announced; the installed launcher must not fetch it.
TEST_F(LinuxDebPackage, InstalledByDpkgItStartsAndLeavesItsFileToThePackage) {
  ScratchDir root;
  for (const char* folder : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers"})
    Run("mkdir -p " + Quote(root.Path() + folder));
  WriteText(root / "var/lib/dpkg/status", "");
  const std::string dpkg = "dpkg --root=" + Quote(root.Path()) + " --log=/dev/null --force-depends ";
  Run(dpkg + "-i " + Quote(Deb()) + " 2>&1");
  const std::string installed = root.Path() + "/usr/games/" + kPackage;
  const std::vector<uint8_t> before = ReadBytes(installed);
  ASSERT_FALSE(before.empty());
  s_server->Serve(kVersionPath, "9.9\r\n");

  ScratchDir home;
  {
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start(installed, home));
    WindowInfo window;
    ASSERT_TRUE(Desktop().WaitForWindow(launcher.Pid(), kTitle, &window)) << launcher.StandardError();
    EXPECT_TRUE(WaitUntil([&] {
      return launcher.StandardError().find("launcher: no update: the launcher's file " + installed +
                                           " is read-only (installed from a package?); its updates come as "
                                           "a new package") != std::string::npos;
    })) << launcher.StandardError();
    EXPECT_EQ(s_server->CountRequests(kVersionPath), 0u);
    EXPECT_TRUE(launcher.Running());
    EXPECT_TRUE(WaitUntil([&] { return FileExists(home / (std::string("data/applications/") + kEntry)); }));
  }
  EXPECT_TRUE(ReadBytes(installed) == before);

  Run(dpkg + "-r " + kPackage + " 2>&1");
  EXPECT_EQ(Run("find " + Quote(root.Path()) + " -path " + Quote(root.Path() + "/var") + " -prune -o -print"),
            root.Path() + "\n");
}

}  // namespace
