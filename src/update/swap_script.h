// The command script that replaces the running executable with a verified
// download. The launcher writes it, starts it hidden as it ends, and the
// script does the rest once the launcher's file is free:
//
//   @ping 127.0.0.1 -n 2 -w 1000 > nul
//   @echo off
//   set tries=0
//   :rename_old
//   rename "F\N" "Launcher_back_up.exe"
//   if not exist "F\N" goto place_new
//   set /a tries+=1
//   if %tries% geq 15 goto give_up
//   ping 127.0.0.1 -n 2 -w 1000 > nul
//   goto rename_old
//   :place_new
//   rename "F\D" "N"
//   if exist "F\N" goto start
//   rename "F\Launcher_back_up.exe" "N"
//   del "F\D"
//   :start
//   "F\N"
//   goto :eof
//   :give_up
//   del "F\D"
//
// F is the executable's folder, N its file name, D the download's file name
// in F (the download is put beside the executable first), each escaped for
// the script (EscapeScriptPath). The first line waits about a second for the
// launcher to end. A file still in use cannot be renamed: the old executable
// is tried once a second, kSwapRenameTries times, and when it never comes
// free the download is dropped and the old build stays as it is. When the
// download cannot take the old name, the old executable gets its name back
// and is started instead, so the player is never left without a launcher.
// The checks look at the files themselves rather than at error levels,
// which command interpreters set differently for rename.
//
// The text is built here as the exact bytes of the file, with CR LF line
// ends: the Win32 caller writes it in binary mode, unchanged.
#pragma once

#include <functional>
#include <string>

#include "update/dbcs_path.h"

// How often the script tries to rename the old executable, a second apart.
constexpr int kSwapRenameTries = 15;

// A path as it must appear inside the script's double quotes: every '\'
// doubled and every '%' doubled (in a script the command interpreter expands
// %...% even inside quotes, and "%%" stands for one '%'). Double-byte
// characters are copied whole, so a trail byte of 0x5C is neither doubled
// nor split from its lead byte.
std::string EscapeScriptPath(const std::string& path, LeadBytePredicate isLead = IsGbkLeadByte);

// The names the script works with, spelled as the script must spell them
// (bytes of the command interpreter's code page, not yet escaped).
struct SwapScriptPaths {
  std::string folder;        // the executable's folder, without a trailing '\'
  std::string exeName;       // the executable's file name, which the new build takes
  std::string downloadName;  // the verified download's file name in that folder
};

// The script for `paths`; isLead is the script's code page's rule.
std::string BuildSwapScript(const SwapScriptPaths& paths, LeadBytePredicate isLead = IsGbkLeadByte);

// Spelling paths for the script. The command interpreter reads a script in
// the OEM code page while our paths are bytes of the system (ANSI) code page;
// where the two differ (Western Windows: 1252 and 850) every path must be
// re-encoded, and a character that the OEM code page lacks cannot be written
// at all. Folders and the download may then go by their short (8.3) names;
// the executable's own name cannot, since the new build must take exactly
// that name.
struct ScriptSpelling {
  // path (system code page) in the script's code page; false when some
  // character cannot be expressed there.
  std::function<bool(const std::string& path, std::string& out)> encode;
  // The short form of an existing path, system code page; false when none.
  std::function<bool(const std::string& path, std::string& out)> shortPath;
};

// The script's names for exePath and downloadPath (full paths, system code
// page; the download beside the executable). isLead walks the system code
// page. False when a name cannot be spelled: the caller refuses the swap.
bool SpellSwapScriptPaths(const std::string& exePath, const std::string& downloadPath,
                          const ScriptSpelling& spelling, LeadBytePredicate isLead, SwapScriptPaths& out);

// currentDir + "\" + the script's name; the script goes to the current
// directory, where the next start looks for it to remove it.
std::string SwapScriptPath(const std::string& currentDir);

// Where the download must be before the script runs. The script renames the
// download to the executable's file name inside the executable's folder:
// with the download in another folder (the working directory is not the
// executable's), it is moved there first. Empty when the download already
// lies in the executable's folder (folder names compared without regard to
// the case of ASCII letters; double-byte characters byte for byte);
// otherwise the executable's folder + "\" + the download's file name.
std::string DownloadPlaceForSwap(const std::string& exePath, const std::string& downloadPath,
                                 LeadBytePredicate isLead = IsGbkLeadByte);
