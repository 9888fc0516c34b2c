// Replacing the running executable with a verified download. A running
// executable cannot replace its own file, so the swap is a command script
// (swap_script.h) that runs once the process has ended. It comes in two
// steps, so that the process never ends from under its user interface:
//   1. PrepareSwap, on the update worker once the download has passed every
//      check: the download goes beside the executable and the script is
//      written to the current directory;
//   2. StartPreparedSwap, on the user-interface thread as the application
//      ends (after the login window, or after the game window has been
//      closed): the script starts hidden at idle priority; the process then
//      ends through its normal exit, and the script renames the old file to
//      the backup name, gives the download the executable's name and starts
//      it. The next start removes the script and the backup
//      (update_leftovers.h).
//
// The Linux client keeps the two steps but needs no script: Linux lets a
// running program's file be replaced, so step 2 renames the download over it
// (executable_swap_gtk.cpp).
#pragma once

#include <string>

struct PreparedSwap {
  std::string scriptPath;    // the written script
  std::string downloadPath;  // the download, beside the executable
};

enum class SwapPreparation {
  Ready,
  // A path cannot be written in the script's code page (swap_script.h), or
  // the download is no program for this machine (program_machine.h): the
  // download is deleted.
  NotExpressible,
  // The script could not be written (or the executable's path or the current
  // directory could not be named): the download stays where it was.
  NotWritten,
};

// Step 1 for downloadPath (a full path, system code page).
SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& out);

// Step 2. False when the script could not be started; the script and the
// download are then removed, and the running build stays as it is.
bool StartPreparedSwap(const PreparedSwap& swap);

// Writes the script's bytes to scriptPath (created or truncated; the text
// already has its CR LF line ends, so it is written unchanged). False when the
// file cannot be created or written; a partly written script is removed.
bool WriteSwapScript(const std::string& scriptPath, const std::string& script);

// Runs the script through the command interpreter without a window, at idle
// priority, in the current directory. False when no process was started.
bool StartSwapScript(const std::string& scriptPath);
