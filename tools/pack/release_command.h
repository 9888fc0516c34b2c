#pragma once
// `release`: one step from a skin folder to a folder ready for upload.
//
//   launcher-pack release --skin DIR --key KEYFILE -o OUT_DIR
//       [--windows LAUNCHER.exe] [--linux LAUNCHER] [--previous VERSION_FILE]
//       [--code-sign-file FILE | --code-sign PROGRAM [ARG...]]
//
// For each launcher given: pack it with DIR, run the code-signing command on
// the Windows build (its failure stops the release), sign it with KEYFILE
// and verify the pair as a player's client will; then write the version
// file and print the upload order, the version file last. Everything is made
// in a temporary folder beside OUT_DIR, renamed to OUT_DIR only when all of
// it succeeded; OUT_DIR must not exist. With --previous, the skin's version
// must be above what that version file announces, or nothing is written.
//
// The code-signing command is a program and its arguments, never a shell
// line: --code-sign takes every remaining argument, --code-sign-file one
// argument per line (blank lines and lines starting with '#' skipped). An
// argument "{file}" (or one containing it) gets the build's path and the
// program signs that file in place; with "{out}" it writes the signed copy
// there instead. Without either, the build's path is added as the last
// argument.

#include <string>
#include <vector>

#include "commands.h"

struct ReleaseOptions {
  std::string skinDir;
  std::string keyPath;
  std::string outDir;
  std::string windowsExe;
  std::string linuxExe;
  std::string previousVersionFile;
  std::vector<std::string> codeSign;  // program and arguments
  std::string codeSignFile;
};

int RunReleaseCommand(const ReleaseOptions& options, CommandOutput& output);
// args[0] is "release".
int RunReleaseCli(const std::vector<std::string>& args, CommandOutput& output);
