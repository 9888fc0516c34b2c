// Both directions of the page script bridge over arbitrary input: splitting
// the argument text of a call into the page (ClientCallJs), and decoding a
// JsCallClient call from its arguments. The input is cut into the pieces of
// one call with FuzzedDataProvider.
//
// Splitting is checked against a plain count of the argument runs; decoding
// against the promises the window relies on (a title payload fits its field,
// a button link is a web link, the reply text stays short).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "browser/script_arguments.h"
#include "browser/web_origin.h"
#include "fuzz_check.h"
#include "game/script_commands.h"

namespace {

constexpr int kMaxTokens = 16;

// Runs of bytes other than ':' before the terminator.
int CountArguments(const char* text) {
  int count = 0;
  for (const char* p = text; *p; ++p) {
    if (*p != ':' && (p == text || p[-1] == ':')) ++count;
  }
  return count;
}

void CheckSplit(FuzzedDataProvider& input) {
  const int capacity = input.ConsumeIntegralInRange<int>(0, kMaxTokens);
  const std::string text = input.ConsumeRandomLengthString(1024);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  const std::vector<char> before = buffer;
  const int expected = CountArguments(before.data());

  char* tokens[kMaxTokens] = {};
  const int count = SplitScriptArguments(buffer.data(), tokens, capacity);
  if (expected > capacity) {
    FUZZ_CHECK(count == -1);
    FUZZ_CHECK(buffer == before);
    return;
  }
  FUZZ_CHECK(count == expected);
  const char* end = buffer.data() + buffer.size();
  for (int i = 0; i < count; ++i) {
    FUZZ_CHECK(tokens[i] >= buffer.data() && tokens[i] < end);
    FUZZ_CHECK(i == 0 || tokens[i] > tokens[i - 1]);
    const size_t length = std::strlen(tokens[i]);
    FUZZ_CHECK(length > 0 && std::memchr(tokens[i], ':', length) == nullptr);
  }
}

// Stands in for WideCharToMultiByte(CP_OEMCP): ASCII stays one byte, other
// characters become two bytes, unpaired surrogates do not convert.
bool ToOem(const std::u16string& text, std::string& out) {
  out.clear();
  for (char16_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0x81 + (c >> 8) % 0x7E);
      out += static_cast<char>(0x40 + (c & 0xFF) % 0xBF);
    }
  }
  return true;
}

std::u16string ConsumeUtf16(FuzzedDataProvider& input) {
  const std::string bytes = input.ConsumeRandomLengthString(600);
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return text;
}

void CheckDecode(FuzzedDataProvider& input) {
  std::vector<ScriptArg> args(input.ConsumeIntegralInRange<size_t>(0, 4));
  for (ScriptArg& arg : args) {
    arg.kind = input.PickValueInArray(
        {ScriptArgKind::Integer, ScriptArgKind::Unsigned, ScriptArgKind::String, ScriptArgKind::Other});
    arg.bits = input.ConsumeIntegral<uint32_t>();
    if (arg.kind == ScriptArgKind::String) arg.text = ConsumeUtf16(input);
  }
  const std::string title = input.ConsumeRandomLengthString(300);

  const ScriptCommand command = DecodeScriptCommand(args, &ToOem);
  FUZZ_CHECK(command.payload.size() < kScriptPayloadField);
  switch (command.action) {
    case ScriptAction::SetButtonLink:
      FUZZ_CHECK(command.number == 4 && IsWebLink(command.payload));
      break;
    case ScriptAction::SetTitle:
      FUZZ_CHECK(command.number == 6);
      FUZZ_CHECK(ScriptTitleText(title, command.payload).size() <= 255);
      break;
    default:
      FUZZ_CHECK(command.payload.empty());
      break;
  }
  FUZZ_CHECK(ReplyText(command.number, title).size() <= 11 + 1 + 63);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  CheckSplit(input);
  CheckDecode(input);
  return 0;
}
