// A code-signing command for release's tests, built for both tools:
//   release_hook RECORD EXIT [--append FILE] [--copy FROM TO] [ARG...]
// appends each of its arguments (after EXIT) as a line to RECORD, then, as a
// code signer would change the build, appends a marker to FILE (signing in
// place) or writes FROM plus the marker to TO (a signed copy), and exits
// with EXIT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kMarker[] = "\nCODE-SIGNED-BY-RELEASE-HOOK\n";

bool Append(const char* path, const char* from) {
  FILE* out = std::fopen(path, "ab");
  if (!out) return false;
  bool ok = true;
  if (from) {
    FILE* in = std::fopen(from, "rb");
    ok = in != nullptr;
    char buffer[65536];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
    if (in) std::fclose(in);
  }
  ok = ok && std::fwrite(kMarker, 1, sizeof kMarker - 1, out) == sizeof kMarker - 1;
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 99;
  FILE* record = std::fopen(argv[1], "ab");
  if (!record) return 98;
  for (int i = 3; i < argc; ++i) std::fprintf(record, "%s\n", argv[i]);
  std::fclose(record);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--append") == 0 && i + 1 < argc && !Append(argv[i + 1], nullptr)) return 97;
    if (std::strcmp(argv[i], "--copy") == 0 && i + 2 < argc && !Append(argv[i + 2], argv[i + 1])) return 96;
  }
  return std::atoi(argv[2]);
}
