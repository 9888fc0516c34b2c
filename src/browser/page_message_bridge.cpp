/*
 * Carries calls between page and client as text: the document script packs a page's call into one
 * string message, DecodeBridgeMessage unpacks it into ScriptArgs, and PageFunctionScript builds
 * the call the other way, quoting its arguments with JsonStringLiteral. The prefix and the layout
 * of kind, length, colon and text are written once in the script and again in the decoder, so the
 * two must change together. No state is kept between calls.
 */
#include "browser/page_message_bridge.h"

// The function is made once per document and bound to that document's
// channel; a page can neither replace it (read-only, not configurable) nor
// make it speak for another document (each document's chrome.webview is its
// own).
const char16_t kBridgeDocumentScript[] =
    u"(function(){"
    u"var w=window.chrome&&window.chrome.webview;if(!w)return;"
    u"var post=w.postMessage.bind(w);"
    u"var call=function(){var m='JsCallClient:';"
    u"for(var i=0;i<arguments.length;i++){var a=arguments[i];var s=typeof a==='string';"
    u"var t=s?a:String(a);m+=(s?'s':'o')+t.length+':'+t;}post(m);};"
    u"var x=window.external;"
    u"try{Object.defineProperty(x,'JsCallClient',{value:call,writable:false,configurable:false});}"
    u"catch(e){x={};Object.defineProperty(x,'JsCallClient',{value:call});"
    u"Object.defineProperty(window,'external',{value:x,writable:false,configurable:false});}"
    u"window.print=function(){};"
    u"})();";

namespace {

constexpr std::u16string_view kCallPrefix = u"JsCallClient:";

}  // namespace

// JsCallClient('abc', null) arrives as JsCallClient:s3:abco4:null and gives two arguments. A false
// result can leave args partly filled.
bool DecodeBridgeMessage(std::u16string_view message, std::vector<ScriptArg>& args) {
  args.clear();
  if (message.substr(0, kCallPrefix.size()) != kCallPrefix) return false;
  size_t at = kCallPrefix.size();
  while (at < message.size()) {
    ScriptArg arg;
    const char16_t kind = message[at++];
    if (kind != u's' && kind != u'o') return false;
    size_t length = 0;
    size_t digits = 0;
    // At most nine digits keep the length from overflowing; a tenth is left standing where the
    // colon must be, and the message is refused.
    while (at < message.size() && message[at] >= u'0' && message[at] <= u'9' && digits < 9) {
      length = length * 10 + static_cast<size_t>(message[at] - u'0');
      ++at;
      ++digits;
    }
    if (digits == 0 || at >= message.size() || message[at] != u':') return false;
    ++at;
    if (length > message.size() - at) return false;
    // An argument of kind o keeps ScriptArg's default kind, and its text is skipped.
    if (kind == u's') {
      arg.kind = ScriptArgKind::String;
      arg.text = std::u16string(message.substr(at, length));
    }
    at += length;
    args.push_back(std::move(arg));
  }
  return true;
}

std::u16string JsonStringLiteral(std::u16string_view text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == u'<' || c == u'>') {
      // Control characters, the two line ends JavaScript once refused in a
      // literal, and the angle brackets (no "</script>" can form).
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out += c;
    }
  }
  out += u'"';
  return out;
}

std::u16string PageFunctionScript(const char* name, const std::vector<std::u16string>& args) {
  // The name goes into the script unquoted, so only letters, digits, _ and $ pass, with no digit
  // in front; a refusal is an empty script.
  if (!name || !*name || (name[0] >= '0' && name[0] <= '9') || args.size() > PageHost::kMaxPageArguments)
    return std::u16string();
  std::u16string id;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!ok) return std::u16string();
    id += static_cast<char16_t>(c);
  }
  std::u16string script = u"(function(){var f=window." + id + u";if(typeof f!=='function')return false;f(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) script += u',';
    script += JsonStringLiteral(args[i]);
  }
  script += u");return true;})()";
  return script;
}
