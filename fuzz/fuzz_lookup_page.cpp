// The IP-lookup page: the first line holding both brackets gives the
// address. Whatever the page, an address found is one piece of one line and
// holds no closing bracket (it ends at the line's first one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "game/script_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  std::string address;
  const int result = ParseLookupPage(page, address);
  FUZZ_CHECK(result == kLookupOk || result == kLookupNoAddress);
  if (result == kLookupOk) {
    FUZZ_CHECK(address.find_first_of("\n]") == std::string::npos);
    FUZZ_CHECK(address.size() < size);
    FUZZ_CHECK(page.find(address) != std::string_view::npos);
  } else {
    FUZZ_CHECK(address.empty());
  }
  // What command 7 builds from it.
  const std::string payload = IdentityPayload("00-00-00-00-00-00", result, address, "web");
  FUZZ_CHECK(ReplyText(kIdentityReplyCode, payload).size() <= 2 + 63);
  return 0;
}
