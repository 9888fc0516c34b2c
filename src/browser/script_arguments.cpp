#include "browser/script_arguments.h"

namespace {

// The next argument at or after p (skipping separators), or null.
char* NextArgument(char* p) {
  while (*p == ':') ++p;
  return *p ? p : nullptr;
}

char* EndOfArgument(char* p) {
  while (*p && *p != ':') ++p;
  return p;
}

}  // namespace

int SplitScriptArguments(char* text, char** tokens, int capacity) {
  if (!text) return 0;
  // Counted first, so that a refused text is not touched.
  int count = 0;
  for (char* p = NextArgument(text); p; p = NextArgument(EndOfArgument(p))) ++count;
  if (count > capacity) return -1;

  int i = 0;
  for (char* p = NextArgument(text); p;) {
    tokens[i++] = p;
    char* end = EndOfArgument(p);
    if (!*end) break;
    *end = '\0';
    p = NextArgument(end + 1);
  }
  return count;
}
