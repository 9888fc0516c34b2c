#pragma once
// The commands of launcher-pack. Each writes what it has to say into a
// CommandOutput (so tests can read it) and returns the process exit code.

#include <string>
#include <vector>

enum ExitCode : int {
  kExitOk = 0,         // done; check found no errors (warnings allowed)
  kExitProblems = 1,   // check found errors / the executable carries no usable skin
  kExitCannotRun = 2,  // bad usage, unreadable input, not a PE file, write failure
};

struct CommandOutput {
  std::string out;  // the command's result
  std::string err;  // why it failed or refused
};

struct PackOptions {
  std::string exePath;
  std::string skinDir;
  std::string outPath;
  bool force = false;  // pack even when check finds errors
};

int RunCheckCommand(const std::string& dir, CommandOutput& output);
int RunPackCommand(const PackOptions& options, CommandOutput& output);
int RunListCommand(const std::string& exePath, CommandOutput& output);
// sigPath "" means exePath + ".sig".
int RunVerifyCommand(const std::string& exePath, const std::string& sigPath, CommandOutput& output);
// Linux build only; the Windows build says so (exit 2).
int RunUpdateCheckCommand(const std::string& exePath, CommandOutput& output);

// args without the program name.
int RunCli(const std::vector<std::string>& args, CommandOutput& output);
std::string UsageText();
