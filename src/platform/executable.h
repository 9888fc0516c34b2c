// The running executable's own file, as each system names it. The one place
// that asks (GetModuleFileName on Windows, /proc/self/exe on Linux), so that
// every caller gets the same answer with the same limits.
//
// Paths are bytes: in the system code page on Windows, as the file system
// holds them on Linux.
#pragma once

#include <string>

// The full path; "" when it cannot be named. Windows: "" when the path does
// not fit MAX_PATH (a cut path would name another file). Linux: the target of
// /proc/self/exe, which names the running image even after the path it was
// started by has been renamed; once that file has been removed or replaced,
// the kernel appends " (deleted)", and callers that act on the file check
// for it.
std::string ExecutablePath();

// The file name of ExecutablePath() without its folder; "" when the path
// cannot be named. Used where the client shows or keys something by its own
// name: the caption of the close question, the folder of its web data, the
// agent text of its requests.
std::string ExecutableFileName();
