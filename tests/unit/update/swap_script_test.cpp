#include "update/swap_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "update/update_leftovers.h"

namespace {

const char kPingLine[] = "@ping 127.0.0.1 -n 2 -w 1000 > nul ";

// Runs a swap script the way the command interpreter would, over a folder of
// named files, for the few commands the script uses. Files in `locked` can be
// neither renamed nor deleted, the old executable only for its first
// `oldBusyTries` renames (it is still running). Records every program started
// and every one-second wait.
struct ScriptRun {
  std::map<std::string, std::string> files;  // full path (unescaped) -> what it holds
  std::set<std::string> locked;
  std::string oldExe;
  int oldBusyTries = 0;
  std::vector<std::string> started;
  int waits = 0;
  bool finished = false;  // reached the end within a sane number of steps
};

std::string Unquote(const std::string& word) {
  std::string text = word.substr(1, word.size() - 2);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;  // "\\" names one '\'
  }
  return out;
}

// The words of a line; a quoted word keeps its quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t end = line[i] == '"' ? line.find('"', i + 1) + 1 : line.find(' ', i);
    words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end == std::string::npos ? line.size() : end;
  }
  return words;
}

// %name% becomes the variable's value and %% one '%', as when a script line is read.
std::string Expand(const std::string& line, const std::map<std::string, int>& vars) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    const size_t close = line.find('%', i + 1);
    if (close == i + 1) {
      out += '%';
    } else if (close != std::string::npos && vars.count(line.substr(i + 1, close - i - 1))) {
      out += std::to_string(vars.at(line.substr(i + 1, close - i - 1)));
    }
    i = close == std::string::npos ? line.size() : close;
  }
  return out;
}

std::string FolderOfPath(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

void RunScript(const std::string& script, ScriptRun& run) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < script.size();) {
    const size_t end = script.find("\r\n", at);
    lines.push_back(script.substr(at, end - at));
    at = end + 2;
  }
  std::map<std::string, int> vars;
  int oldRenames = 0;
  size_t pc = 0;
  for (int steps = 0; steps < 1000; ++steps) {
    if (pc >= lines.size()) {
      run.finished = true;
      return;
    }
    std::vector<std::string> w = Words(Expand(lines[pc++], vars));
    if (!w.empty() && w[0][0] == '@') w[0].erase(0, 1);
    // "if [not] exist P cmd" and "if A geq B cmd" run cmd when they hold.
    while (w.size() > 1 && w[0] == "if") {
      const bool negated = w[1] == "not";
      if (negated) w.erase(w.begin() + 1);
      bool holds = false;
      if (w[1] == "exist") {
        holds = run.files.count(Unquote(w[2])) != 0;
      } else {
        holds = std::stoi(w[1]) >= std::stoi(w[3]);
        w.erase(w.begin() + 1);
      }
      if (holds == negated)
        w.clear();
      else
        w.erase(w.begin(), w.begin() + 3);
    }
    if (w.empty() || w[0][0] == ':' || w[0] == "echo") continue;
    if (w[0] == "ping") {
      ++run.waits;
    } else if (w[0] == "set" && w[1] == "/a") {
      ++vars[w[2].substr(0, w[2].find('+'))];
    } else if (w[0] == "set") {
      vars[w[1].substr(0, w[1].find('='))] = std::stoi(w[1].substr(w[1].find('=') + 1));
    } else if (w[0] == "goto") {
      if (w[1] == ":eof") {
        pc = lines.size();
        continue;
      }
      pc = std::find(lines.begin(), lines.end(), ":" + w[1]) - lines.begin();
    } else if (w[0] == "rename") {
      const std::string from = Unquote(w[1]);
      const std::string to = FolderOfPath(from) + "\\" + Unquote(w[2]);
      const bool busy = from == run.oldExe && oldRenames++ < run.oldBusyTries;
      if (run.files.count(from) && !run.locked.count(from) && !busy && !run.files.count(to)) {
        run.files[to] = run.files[from];
        run.files.erase(from);
      }
    } else if (w[0] == "del") {
      if (!run.locked.count(Unquote(w[1]))) run.files.erase(Unquote(w[1]));
    } else if (w[0][0] == '"' && w.size() == 1) {
      run.started.push_back(Unquote(w[0]));
    } else {
      ADD_FAILURE() << "not a command of the script: " << lines[pc - 1];
      return;
    }
  }
}

const SwapScriptPaths kGamePaths{"C:\\My Games\\100% fun", "game.exe", "123game.exe"};

}  // namespace

TEST(BuildSwapScript, PlainNamesGiveTheScriptByteForByte) {
  EXPECT_EQ(BuildSwapScript(SwapScriptPaths{"C:\\Games", "launcher.exe", "-5launcher.exe"}),
            "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n"
            "@echo off\r\n"
            "set tries=0\r\n"
            ":rename_old\r\n"
            "rename \"C:\\\\Games\\\\launcher.exe\" \"Launcher_back_up.exe\"\r\n"
            "if not exist \"C:\\\\Games\\\\launcher.exe\" goto place_new\r\n"
            "set /a tries+=1\r\n"
            "if %tries% geq 15 goto give_up\r\n"
            "ping 127.0.0.1 -n 2 -w 1000 > nul\r\n"
            "goto rename_old\r\n"
            ":place_new\r\n"
            "rename \"C:\\\\Games\\\\-5launcher.exe\" \"launcher.exe\"\r\n"
            "if exist \"C:\\\\Games\\\\launcher.exe\" goto start\r\n"
            "rename \"C:\\\\Games\\\\Launcher_back_up.exe\" \"launcher.exe\"\r\n"
            "del \"C:\\\\Games\\\\-5launcher.exe\"\r\n"
            ":start\r\n"
            "\"C:\\\\Games\\\\launcher.exe\"\r\n"
            "goto :eof\r\n"
            ":give_up\r\n"
            "del \"C:\\\\Games\\\\-5launcher.exe\"\r\n");
  EXPECT_EQ(BuildSwapScript(kGamePaths).rfind(kPingLine, 0), 0u);
}

TEST(BuildSwapScript, QuotesEveryPathAndDoublesPercentSigns) {
  const std::string script = BuildSwapScript(kGamePaths);
  EXPECT_NE(script.find("rename \"C:\\\\My Games\\\\100%% fun\\\\game.exe\" \"Launcher_back_up.exe\"\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("rename \"C:\\\\My Games\\\\100%% fun\\\\123game.exe\" \"game.exe\"\r\n"),
            std::string::npos)
      << script;
  // The only single '%' signs are the counter's.
  EXPECT_EQ(Expand(script, {{"tries", 7}}).find("100% fun"), script.find("100%% fun"));
}

TEST(BuildSwapScript, LeavesA5CTrailByteOfGbkAlone) {
  // 0xB0 0x5C is one GBK character; its second byte is the byte of '\'. The
  // executable sits in a folder of that name and carries it in its own name.
  const std::string gbk = "\xB0\x5C";
  const std::string script = BuildSwapScript(SwapScriptPaths{"C:\\" + gbk, gbk + ".exe", "9" + gbk + ".exe"});
  EXPECT_NE(script.find("rename \"C:\\\\" + gbk + "\\\\9" + gbk + ".exe\" \"" + gbk + ".exe\"\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("\r\n\"C:\\\\" + gbk + "\\\\" + gbk + ".exe\"\r\n"), std::string::npos) << script;
}

struct RunCase {
  const char* name;
  int oldBusyTries;       // renames of the old executable that fail first
  bool downloadLocked;    // the download can be neither renamed nor deleted
  bool downloadMissing;   // the download is gone before the script runs
  const char* atExeName;  // "new", "old" or "" (nothing)
  bool backupLeft;
  bool downloadLeft;
  bool startsExe;
  int waits;  // one-second waits, the first line's included
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SwapScriptRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(SwapScriptRun, NeverLeavesThePlayerWithoutALauncher) {
  const RunCase& c = GetParam();
  const std::string folder = "C:\\My Games\\100% fun";
  const std::string exe = folder + "\\game.exe";
  const std::string download = folder + "\\123game.exe";
  const std::string backup = folder + "\\Launcher_back_up.exe";
  ScriptRun run;
  run.oldExe = exe;
  run.oldBusyTries = c.oldBusyTries;
  run.files = {{exe, "old"}, {folder + "\\other.txt", "other"}};
  if (!c.downloadMissing) run.files[download] = "new";
  if (c.downloadLocked) run.locked.insert(download);

  RunScript(BuildSwapScript(kGamePaths), run);
  ASSERT_TRUE(run.finished) << "the script does not end";

  // Which build holds the executable's name afterwards.
  EXPECT_EQ(run.files.count(exe) ? run.files[exe] : "", c.atExeName);
  EXPECT_EQ(run.files.count(backup) != 0, c.backupLeft);
  EXPECT_EQ(run.files.count(download) != 0, c.downloadLeft);
  EXPECT_EQ(run.files[folder + "\\other.txt"], "other");
  EXPECT_EQ(run.started, c.startsExe ? std::vector<std::string>{exe} : std::vector<std::string>{});
  EXPECT_EQ(run.waits, c.waits);
  // The new build took the name exactly when the backup holds the old one.
  EXPECT_EQ(std::string(c.atExeName) == "new", c.backupLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwapScriptRun,
    ::testing::Values(RunCase{"old_free_at_once", 0, false, false, "new", true, false, true, 1},
                      RunCase{"old_busy_three_seconds", 3, false, false, "new", true, false, true, 4},
                      RunCase{"old_free_at_the_last_try", kSwapRenameTries - 1, false, false, "new", true,
                              false, true, kSwapRenameTries},
                      // Never free: the download goes, the old build stays, nothing else starts.
                      RunCase{"old_never_free", 1000, false, false, "old", false, false, false,
                              kSwapRenameTries},
                      RunCase{"old_never_free_download_locked", 1000, true, false, "old", false, true, false,
                              kSwapRenameTries},
                      // The download cannot take the name: the old build gets it back and runs.
                      RunCase{"download_locked", 0, true, false, "old", false, true, true, 1},
                      RunCase{"download_gone", 0, false, true, "old", false, false, true, 1},
                      RunCase{"old_busy_then_download_locked", 2, true, false, "old", false, true, true, 3}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(EscapeScriptPath, WalksDoubleByteCharactersFromTheStart) {
  struct Case {
    const char* name;
    std::string path;
    std::string escaped;
  };
  const Case cases[] = {
      {"plain", "a\\b", "a\\\\b"},
      {"trailing separator", "C:\\", "C:\\\\"},
      {"5C trail byte", "\xB0\x5C\\x", "\xB0\x5C\\\\x"},
      // 0x81 0x81 is a character whose trail byte is itself a lead byte; the
      // 0x5C after it is a separator of its own.
      {"lead-valued trail byte", "\x81\x81\\", "\x81\x81\\\\"},
      {"lead byte at the end", "a\\\xB0", "a\\\\\xB0"},
      {"percent", "50%", "50%%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeScriptPath(c.path), c.escaped);
  }
}

TEST(EscapeScriptPath, FollowsTheGivenLeadByteRule) {
  // Under a single-byte code page 0xB0 is a character of its own and the
  // 0x5C after it is a separator.
  const LeadBytePredicate singleByte = [](unsigned char) { return false; };
  EXPECT_EQ(EscapeScriptPath("\xB0\x5C"
                             "a",
                             singleByte),
            "\xB0\x5C\x5C"
            "a");
  EXPECT_EQ(PathFileName("x\\\xB0\x5C"
                         "a",
                         singleByte),
            "a");
  EXPECT_EQ(PathFileName("x\\\xB0\x5C"
                         "a"),
            "\xB0\x5C"
            "a");
}

TEST(SwapScriptPath, PutsTheScriptInTheGivenDirectory) {
  EXPECT_EQ(SwapScriptPath("C:\\Games"), "C:\\Games\\Launcher_update.bat");
}

struct PlaceCase {
  const char* name;
  const char* exePath;
  const char* downloadPath;
  const char* expected;  // "" when the download may stay
};

class DownloadPlaceForSwapTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DownloadPlaceForSwapTest, PutsTheDownloadBesideTheExecutable) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(DownloadPlaceForSwap(c.exePath, c.downloadPath), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadPlaceForSwapTest,
    ::testing::Values(
        PlaceCase{"same_folder", "C:\\Games\\My Game\\game.exe", "C:\\Games\\My Game\\123game.exe", ""},
        PlaceCase{"same_folder_other_case", "C:\\Games\\game.exe", "c:\\GAMES\\123game.exe", ""},
        PlaceCase{"working_directory_elsewhere", "C:\\Games\\game.exe", "C:\\Users\\p\\Desktop\\123game.exe",
                  "C:\\Games\\123game.exe"},
        PlaceCase{"subfolder_is_another_folder", "C:\\Games\\game.exe", "C:\\Games\\old\\123game.exe",
                  "C:\\Games\\123game.exe"},
        // "\xb1\x5c" is one GBK character whose second byte is '\'; "\xb1\x7c"
        // differs from it only in that byte, which no case rule may touch.
        PlaceCase{"gbk_trail_byte_is_a_backslash", "C:\\\xb1\x5c\\game.exe", "C:\\\xb1\x5c\\9game.exe", ""},
        PlaceCase{"gbk_trail_bytes_differ_as_letters", "C:\\\xb1\x41\\game.exe", "C:\\\xb1\x61\\9game.exe",
                  "C:\\\xb1\x41\\9game.exe"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// A stand-in for a Western system: the ANSI code page has 0xE9 'é', which the
// OEM code page writes as 0x82, and 0xA4 '¤', which it cannot write at all.
bool EncodeForOem(const std::string& path, std::string& out) {
  out.clear();
  for (char c : path) {
    if (c == '\xA4') return false;
    out += c == '\xE9' ? '\x82' : c;
  }
  return true;
}

struct SpellCase {
  const char* name;
  std::string exePath;
  std::string downloadPath;
  std::map<std::string, std::string> shortNames;
  bool spelled;
  SwapScriptPaths paths;
};

void PrintTo(const SpellCase& c, std::ostream* os) { *os << c.name; }

class SpellSwapScriptPathsTest : public ::testing::TestWithParam<SpellCase> {};

TEST_P(SpellSwapScriptPathsTest, WritesWhatTheCommandInterpreterCanRead) {
  const SpellCase& c = GetParam();
  ScriptSpelling spelling;
  spelling.encode = &EncodeForOem;
  spelling.shortPath = [&c](const std::string& path, std::string& out) {
    const auto it = c.shortNames.find(path);
    if (it == c.shortNames.end()) return false;
    out = it->second;
    return true;
  };
  const LeadBytePredicate singleByte = [](unsigned char) { return false; };
  SwapScriptPaths paths{"unchanged", "unchanged", "unchanged"};
  ASSERT_EQ(SpellSwapScriptPaths(c.exePath, c.downloadPath, spelling, singleByte, paths), c.spelled);
  const SwapScriptPaths& expected =
      c.spelled ? c.paths : SwapScriptPaths{"unchanged", "unchanged", "unchanged"};
  EXPECT_EQ(paths.folder, expected.folder);
  EXPECT_EQ(paths.exeName, expected.exeName);
  EXPECT_EQ(paths.downloadName, expected.downloadName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpellSwapScriptPathsTest,
    ::testing::Values(
        SpellCase{"plain",
                  "C:\\Games\\game.exe",
                  "C:\\Games\\12game.exe",
                  {},
                  true,
                  {"C:\\Games", "game.exe", "12game.exe"}},
        SpellCase{"re_encoded_for_the_oem_code_page",
                  "C:\\Caf\xE9\\jeu\xE9.exe",
                  "C:\\Caf\xE9\\12jeu\xE9.exe",
                  {},
                  true,
                  {"C:\\Caf\x82", "jeu\x82.exe", "12jeu\x82.exe"}},
        SpellCase{"folder_by_its_short_name",
                  "C:\\Prix \xA4\\game.exe",
                  "C:\\Prix \xA4\\12game.exe",
                  {{"C:\\Prix \xA4", "C:\\PRIX~1"}},
                  true,
                  {"C:\\PRIX~1", "game.exe", "12game.exe"}},
        SpellCase{"folder_without_a_short_name",
                  "C:\\Prix \xA4\\game.exe",
                  "C:\\Prix \xA4\\12game.exe",
                  {},
                  false,
                  {}},
        SpellCase{"short_name_not_writable_either",
                  "C:\\Prix \xA4\\game.exe",
                  "C:\\Prix \xA4\\12game.exe",
                  {{"C:\\Prix \xA4", "C:\\PRIX\xA4~1"}},
                  false,
                  {}},
        // The new build must take exactly the old name: no short name for it.
        SpellCase{"executable_name_not_writable",
                  "C:\\Games\\jeu\xA4.exe",
                  "C:\\Games\\12jeu\xA4.exe",
                  {{"C:\\Games\\jeu\xA4.exe", "C:\\Games\\JEU~1.EXE"},
                   {"C:\\Games\\12jeu\xA4.exe", "C:\\Games\\12JEU~1.EXE"}},
                  false,
                  {}},
        SpellCase{"download_by_its_short_name",
                  "C:\\Games\\game.exe",
                  "C:\\Games\\12g\xA4.exe",
                  {{"C:\\Games\\12g\xA4.exe", "C:\\Games\\12G~1.EXE"}},
                  true,
                  {"C:\\Games", "game.exe", "12G~1.EXE"}},
        SpellCase{
            "download_without_a_short_name", "C:\\Games\\game.exe", "C:\\Games\\12g\xA4.exe", {}, false, {}},
        SpellCase{"no_folder", "game.exe", "12game.exe", {}, false, {}}),
    [](const ::testing::TestParamInfo<SpellCase>& info) { return std::string(info.param.name); });

TEST(UpdateLeftoverPaths, ClearsTheCurrentDirectoryAndTheExecutablesFolder) {
  struct Case {
    const char* name;
    std::string currentDir;
    std::string exePath;
    std::vector<std::string> paths;
  };
  const std::string gbk = "\xB0\x5C";  // a character whose trail byte is '\'
  const Case cases[] = {
      {"same folder",
       "C:\\Games",
       "C:\\Games\\game.exe",
       {"C:\\Games\\Launcher_back_up.exe", "C:\\Games\\Launcher_update.bat"}},
      {"same folder, other case",
       "c:\\GAMES",
       "C:\\Games\\game.exe",
       {"c:\\GAMES\\Launcher_back_up.exe", "c:\\GAMES\\Launcher_update.bat"}},
      {"started elsewhere",
       "C:\\Users\\p\\Desktop",
       "C:\\Games\\game.exe",
       {"C:\\Users\\p\\Desktop\\Launcher_back_up.exe", "C:\\Users\\p\\Desktop\\Launcher_update.bat",
        "C:\\Games\\Launcher_back_up.exe", "C:\\Games\\Launcher_update.bat"}},
      {"folder ending in a 5C trail byte",
       "C:\\" + gbk,
       "C:\\" + gbk + "\\game.exe",
       {"C:\\" + gbk + "\\Launcher_back_up.exe", "C:\\" + gbk + "\\Launcher_update.bat"}},
      {"current directory unknown",
       "",
       "C:\\Games\\game.exe",
       {"C:\\Games\\Launcher_back_up.exe", "C:\\Games\\Launcher_update.bat"}},
      {"executable unknown",
       "C:\\Games",
       "",
       {"C:\\Games\\Launcher_back_up.exe", "C:\\Games\\Launcher_update.bat"}},
      {"nothing known", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateLeftoverPaths(c.currentDir, c.exePath), c.paths);
  }
}

TEST(UpdateLeftoverPathsPosix, ClearsTheCurrentDirectoryAndTheExecutablesFolder) {
  struct Case {
    const char* name;
    std::string currentDir;
    std::string exePath;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"same folder",
       "/opt/game",
       "/opt/game/launcher",
       {"/opt/game/Launcher_back_up.exe", "/opt/game/Launcher_update.bat"}},
      {"letter case counts",
       "/opt/Game",
       "/opt/game/launcher",
       {"/opt/Game/Launcher_back_up.exe", "/opt/Game/Launcher_update.bat", "/opt/game/Launcher_back_up.exe",
        "/opt/game/Launcher_update.bat"}},
      {"root folders", "/", "/launcher", {"/Launcher_back_up.exe", "/Launcher_update.bat"}},
      {"current directory unknown",
       "",
       "/opt/game/launcher",
       {"/opt/game/Launcher_back_up.exe", "/opt/game/Launcher_update.bat"}},
      {"executable without folder",
       "/home/p",
       "launcher",
       {"/home/p/Launcher_back_up.exe", "/home/p/Launcher_update.bat"}},
      {"nothing known", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateLeftoverPathsPosix(c.currentDir, c.exePath), c.paths);
  }
}
