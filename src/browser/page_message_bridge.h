// The script bridge over a message channel (WebView2's postMessage): the
// script every document gets when it is created, the format of the message
// a JsCallClient call posts, and the script a page function is called with.
// Both directions carry the texts as data: a call's arguments arrive
// length-counted, a page function's arguments go out as JSON string
// literals, never spliced into script source as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "browser/page_host.h"

// Run in every document (top and frames) before its own scripts: defines
// window.external.JsCallClient, read-only, posting through the document's
// own channel (so a call always speaks for the document that defined it),
// and makes window.print do nothing.
extern const char16_t kBridgeDocumentScript[];

// A posted call: "JsCallClient:" then, per argument, 's' (a string) or 'o'
// (anything else, given as its String()), the length in UTF-16 units, ':',
// and that many units. False for anything else.
bool DecodeBridgeMessage(std::u16string_view message, std::vector<ScriptArg>& args);

// `name(args...)` of the top document's global function, called only when
// it is a function; empty when name is not an identifier (ASCII letters,
// digits, '_' and '$', not starting with a digit) or there are more than
// PageHost::kMaxPageArguments arguments.
std::u16string PageFunctionScript(const char* name, const std::vector<std::u16string>& args);

// text as a JSON (and so JavaScript) string literal, quotes included.
std::u16string JsonStringLiteral(std::u16string_view text);
