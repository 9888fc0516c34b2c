// The update server's version file: its first line as the update worker
// takes it, and ParseVersion over that line and over the whole text. A
// version printed back from what was parsed must parse to the same numbers,
// and "newer" must be a strict order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "update/update_rules.h"

namespace {

bool SameVersion(const UpdateVersion& a, const UpdateVersion& b) {
  return a.major == b.major && a.minor == b.minor;
}

void CheckParsed(const UpdateVersion& v) {
  const std::string printed = std::to_string(v.major) + "." + std::to_string(v.minor);
  FUZZ_CHECK(SameVersion(ParseVersion(printed), v));
  FUZZ_CHECK(!IsNewerVersion(v, v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const std::string line = ReadFirstLine(text, size);
  FUZZ_CHECK(line.size() <= kVersionLineLimit && line.size() <= size);
  FUZZ_CHECK(line.compare(0, line.size(), text, line.size()) == 0);
  FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);

  const UpdateVersion server = ParseVersion(line);
  const UpdateVersion whole = ParseVersion(std::string(text, size));
  CheckParsed(server);
  CheckParsed(whole);
  FUZZ_CHECK(!(IsNewerVersion(server, whole) && IsNewerVersion(whole, server)));

  const std::string name = UrlFileName(line);
  FUZZ_CHECK(name.find_first_of("/\\") == std::string::npos);
  return 0;
}
