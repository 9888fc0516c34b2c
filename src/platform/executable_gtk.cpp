#include "platform/executable.h"

#include <glib.h>

std::string ExecutableFileName() {
  char* target = g_file_read_link("/proc/self/exe", nullptr);
  if (!target) return std::string();
  char* base = g_path_get_basename(target);
  std::string name(base);
  g_free(base);
  g_free(target);
  return name;
}
