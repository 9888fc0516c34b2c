// Replacing the running executable with a downloaded one. A running
// executable cannot replace its own file, so the process writes the swap
// script (swap_script.h) into its current directory, starts it hidden at idle
// priority and ends; the script waits about a second, renames the old file
// to the backup name, gives the download the executable's name and starts it.
// The next start removes the script and the backup (update_leftovers.h).
#pragma once

#include <string>

// The two steps of the swap that reach beyond writing a file. The launcher
// always uses ProcessSwapActions(); a test that drives the swap inside its own
// process substitutes both, so that neither its own executable is renamed by
// a real script nor the test run ended.
struct SwapActions {
  // Starts the script; nobody looks at the outcome (the process ends anyway).
  void (*startScript)(const std::string& scriptPath);
  // Ends the process with the given exit code.
  void (*endProcess)(int exitCode);
};

// StartSwapScript, and the C runtime's exit: exit handlers run, then every
// thread of the process ends, whichever thread calls it.
const SwapActions& ProcessSwapActions();

// Writes the script's bytes to scriptPath (created or truncated; the text
// already has its CR LF line ends, so it is written unchanged). False when the
// file cannot be created or written; a partly written script is removed.
bool WriteSwapScript(const std::string& scriptPath, const std::string& exePath,
                     const std::string& downloadPath);

// Runs the script through the command interpreter without a window, at idle
// priority, in the current directory. False when no process was started.
bool StartSwapScript(const std::string& scriptPath);

// The whole swap for downloadPath (a full path, system code page): the script
// goes to the current directory, is started, and the process ends with exit
// code 0. Returns false, having started nothing, when the script cannot be
// written (or the executable's path or the current directory cannot be
// named); returns true only if actions.endProcess comes back, which the
// process's own actions never do.
bool SwapExecutable(const std::string& downloadPath, const SwapActions& actions = ProcessSwapActions());
