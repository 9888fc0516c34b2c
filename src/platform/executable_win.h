// What the Windows client alone asks of its executable's file (beside
// platform/executable.h): its path in UTF-16, for the wide functions, so that
// a name the system code page cannot spell is still found and started.
#pragma once

#include <string>

#include "platform/executable.h"

// The full path; L"" when it cannot be named or does not fit MAX_PATH.
std::wstring ExecutablePathWide();
