#include "platform/executable.h"

#include <glib.h>

#include "platform/unique_gtk.h"

std::string ExecutablePath() {
  const unique_gchars target(g_file_read_link("/proc/self/exe", nullptr));
  return target ? std::string(target.get()) : std::string();
}

std::string ExecutableFileName() {
  const std::string path = ExecutablePath();
  if (path.empty()) return path;
  const unique_gchars base(g_path_get_basename(path.c_str()));
  return base.get();
}
