// The running executable as the Linux client names it.
#pragma once

#include <string>

// The file name of the running executable (from /proc/self/exe), without
// its folder; "" when it cannot be read. Used where the Windows client uses
// its module's name: the caption of the close question, the folder of its
// web data, the agent text of its requests.
std::string ExecutableFileName();
