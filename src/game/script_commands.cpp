#include "game/script_commands.h"

#include <utility>

#include "browser/web_origin.h"
#include "config/text_field.h"

namespace {

// The payload of a command that takes one, or false when it is missing, not
// a string, not convertible or too long for its field.
bool ReadPayload(const std::vector<ScriptArg>& args, OemTextConverter convert, std::string& payload) {
  if (args.size() < 2 || convert == nullptr) {
    return false;
  }
  // Counted from the end, so four arguments give index 2. The size test above keeps the
  // subtraction from wrapping.
  const ScriptArg& arg = args[args.size() - 2];
  if (arg.kind != ScriptArgKind::String) {
    return false;
  }
  std::string converted;
  // The length counts after conversion and with the terminator: 255 bytes pass, 256 are refused
  // rather than cut.
  if (!convert(arg.text, converted) || converted.size() + 1 > kScriptPayloadField) {
    return false;
  }
  // Written only on success, so a failed read leaves the caller's payload as it was.
  payload = std::move(converted);
  return true;
}

}  // namespace

int32_t ScriptCommandNumber(const ScriptArg& arg) {
  switch (arg.kind) {
    case ScriptArgKind::Integer:
    case ScriptArgKind::Unsigned:
      // Large unsigned values turn negative: 0xffffffff becomes -1, which matches no command.
      return static_cast<int32_t>(arg.bits);
    case ScriptArgKind::Other:
      return 0;
    case ScriptArgKind::String:
      break;
  }
  return ParseDecimal(std::u16string_view(arg.text));
}

ScriptCommand DecodeScriptCommand(const std::vector<ScriptArg>& args, OemTextConverter convert) {
  ScriptCommand command;
  if (args.empty()) {
    return command;
  }
  command.number = ScriptCommandNumber(args.front());
  switch (command.number) {
    case 1:
      command.action = ScriptAction::EndDialog;
      break;
    case 2:
      command.action = ScriptAction::Restart;
      break;
    case 4:
      if (ReadPayload(args, convert, command.payload) && IsWebLink(command.payload)) {
        command.action = ScriptAction::SetButtonLink;
      } else {
        // The text may have been read and only the link test failed; a refused command must not
        // carry it.
        command.payload.clear();
      }
      break;
    case 6:
      // With two arguments, a string "6" is its own payload, while an integer 6 is refused because
      // it is not a string.
      if (ReadPayload(args, convert, command.payload)) {
        command.action = ScriptAction::SetTitle;
      }
      break;
    case 7:
      command.action = ScriptAction::ReportIdentity;
      break;
    default:
      // 3 and 5 are part of the bridge but nothing in the window reads what
      // they would set, so they are accepted and do nothing.
      break;
  }
  return command;
}

std::string ScriptTitleText(const std::string& title, const std::string& payload) {
  const std::string joined = title + "-" + payload;
  return CutTextField(joined.c_str(), kTitleTextLimit + 1);
}

std::string ReplyText(int32_t code) { return std::to_string(code); }

std::string ReplyText(int32_t code, const std::string& payload) {
  // Only the payload is limited; code 5 with 100 bytes of payload gives at most 65 bytes in all.
  return std::to_string(code) + ":" + CutTextField(payload.c_str(), 64);
}

std::string FormatHardwareAddress(const uint8_t* address) {
  static const uint8_t kNone[6] = {};
  const uint8_t* bytes = address != nullptr ? address : kNone;
  // "%02x-..." by hand: snprintf would link mingw's whole printf into launcher.exe.
  static const char kHexDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      text += '-';
    }
    // High half first: 0x1a becomes "1", then "a".
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 0x0f];
  }
  return text;
}

std::string IdentityPayload(const std::string& hardwareAddress, int lookupResult,
                            const std::string& externalIp, const std::string& from) {
  // The branches differ in type, so this makes a temporary string, which the reference keeps alive
  // until the return.
  const std::string& ip = lookupResult == kLookupOk ? externalIp : kFallbackExternalIp;
  return hardwareAddress + "," + ip + "," + from;
}

bool FindBracketedAddress(std::string_view line, std::string& address) {
  const size_t open = line.find('[');
  if (open == std::string_view::npos) {
    return false;
  }
  const size_t close = line.find(']');
  if (close == std::string_view::npos) {
    return false;
  }
  address = close > open ? std::string(line.substr(open + 1, close - open - 1)) : std::string();
  return true;
}

int ParseLookupPage(std::string_view page, std::string& address) {
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string_view::npos) {
      // A last line without '\n' ends with the page; start then passes the size and the loop
      // stops.
      end = page.size();
    }
    if (FindBracketedAddress(page.substr(start, end - start), address)) {
      return kLookupOk;
    }
    start = end + 1;
  }
  return kLookupNoAddress;
}
