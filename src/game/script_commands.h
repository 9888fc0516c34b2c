// The game page's script bridge as data: decoding a JsCallClient call into a
// command, the text of a reply to the page's ClientCallJs, the identity
// report of command 7 and the parsing of the IP-lookup page.
//
// Decoding works on a neutral description of the call's arguments, so the
// rules (which argument is the command, which the payload, which types
// count) are tested without COM. The view turns DISPPARAMS into that
// description, hands in the conversion to the system's OEM code page, and
// runs the action it gets back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/page_host.h"  // ScriptArg

// Page text to the system's OEM multibyte code page; false when it cannot be
// converted. The Windows view passes WideCharToMultiByte(CP_OEMCP).
using OemTextConverter = bool (*)(const std::u16string& text, std::string& out);

// A payload, converted, must fit a 256-byte field with its terminator.
constexpr size_t kScriptPayloadField = 256;

enum class ScriptAction {
  None,            // unknown commands, wrong arguments, and the no-ops 3 and 5
  EndDialog,       // 1: end with IDOK, no question
  Restart,         // 2: StartNewInstance, then end with IDOK
  SetButtonLink,   // 4: SetLinkUrl(payload) on the first type-12 button
  SetTitle,        // 6: title text := ScriptTitleText(title, payload)
  ReportIdentity,  // 7: ReportIdentity
};

struct ScriptCommand {
  int32_t number = 0;
  ScriptAction action = ScriptAction::None;
  std::string payload;  // for SetButtonLink and SetTitle, in the OEM code page
};

// The command number an argument stands for: the value of an integer, the
// leading decimal number of a string (blanks skipped, optional sign, no
// digits gives 0, clamped to the int32 range), 0 for any other type.
int32_t ScriptCommandNumber(const ScriptArg& arg);

// `args` in script order (the reverse of DISPPARAMS::rgvarg). The command is
// the first argument. The payload is rgvarg[1], the second-to-last argument:
// the middle one of three, and for two arguments the command itself.
// Command 4 takes its payload only when it is an absolute http:// or https://
// URL: the button hands its link to the shell, which would as readily start
// a local program or open a file.
ScriptCommand DecodeScriptCommand(const std::vector<ScriptArg>& args, OemTextConverter convert);

// The game window's title text, in bytes: the Windows window keeps it in a
// 256-byte field with its terminator, and both windows show the same text.
constexpr size_t kTitleTextLimit = 255;

// Command 6's title text: "title-payload", at most kTitleTextLimit bytes.
std::string ScriptTitleText(const std::string& title, const std::string& payload);

// The text handed to ClientCallJs, which splits it at ':' into arguments:
// "code", or "code:payload" with the payload cut to 63 bytes (never in the
// middle of a double-byte character).
std::string ReplyText(int32_t code);
std::string ReplyText(int32_t code, const std::string& payload);
constexpr int32_t kIdentityReplyCode = 5;

// "00-1a-2b-3c-4d-5e" from the first six bytes of an adapter address; null
// (no adapter, failed query) gives all zeros.
std::string FormatHardwareAddress(const uint8_t* address);

// LookUpExternalIp results.
constexpr int kLookupOk = 0;
constexpr int kLookupUnreachable = -1;
constexpr int kLookupNoAddress = -2;
constexpr char kFallbackExternalIp[] = "127.0.0.1";

// The lookup page used when [global] ipLookupUrl is empty. It answers with
// the caller's address in square brackets ("... [1.2.3.4] ..."), which is
// what ParseLookupPage reads.
constexpr char kDefaultIpLookupUrl[] = "http://2024.ip138.com/ic.asp";

// Identity requests that wait for the lookup beyond this many get no reply
// of their own: a page calling in a loop must not queue unbounded work.
constexpr int kMaxWaitingIdentityReplies = 16;

// Command 7's payload "mac,ip,from"; the ip is the fallback address unless
// the lookup succeeded.
std::string IdentityPayload(const std::string& hardwareAddress, int lookupResult,
                            const std::string& externalIp, const std::string& from);

// One line of the lookup page: true when it holds both a '[' and a ']'; the
// address is what lies between the first of each (empty when the ']' comes
// first).
bool FindBracketedAddress(std::string_view line, std::string& address);

// The whole page, split into lines at '\n' (a '\r' ending a line can never lie
// between the brackets, so it needs no care): the first line that holds both
// brackets gives the address and kLookupOk; kLookupNoAddress when none does.
int ParseLookupPage(std::string_view page, std::string& address);
