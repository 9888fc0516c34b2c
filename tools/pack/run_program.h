#pragma once
// Runs an operator's program (release's code-signing hook) with exactly the
// arguments given, never through a shell: no word splitting, quoting,
// wildcards or variables of a command interpreter touch a path. The program
// inherits the tool's standard output and error, and the tool waits for it.

#include <string>
#include <vector>

// argv[0] is the program (looked up on PATH when it names no folder), the
// rest its arguments. Returns its exit code, or -1 with why when it could
// not be started or did not end by itself (a signal on POSIX).
int RunAndWait(const std::vector<std::string>& argv, std::string& why);

// One argument as CreateProcess's command line carries it, so that the C
// runtime's parser of the started program (CommandLineToArgvW's rules)
// gives back exactly arg: plain when it has no blank, tab or quote and is
// not empty, otherwise quoted, with backslashes doubled where a quote
// follows them.
std::string QuoteWindowsArgument(const std::string& arg);

// Whether Windows would run path through cmd.exe (a .bat or .cmd file),
// whose own quoting rules differ from the C runtime's.
bool IsWindowsBatchFile(const std::string& path);
