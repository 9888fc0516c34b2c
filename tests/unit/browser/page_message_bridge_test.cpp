/*
 * Checks both directions of the bridge between page and program: decoding the counted arguments a
 * page sends, and building the script that calls a function in the page. In both, text from
 * outside must stay data and never be taken for structure or code.
 */
#include "browser/page_message_bridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(DecodeBridgeMessage, CountedArgumentsOfBothKindsAndNothingMalformed) {
  struct Case {
    std::u16string message;
    bool ok;
    std::string describe;  // kind letter and text per argument
  };
  // An argument is a kind letter, a decimal count, a colon and that many units. In "s5:a:s1:o1:7"
  // the five units are "a:s1:", after which "o1:7" is read as a second argument. Arguments of kind
  // o arrive without their text, so "o4:true" is described as "o;".
  const Case cases[] = {
      {u"JsCallClient:", true, ""},
      {u"JsCallClient:s1:7", true, "s7;"},
      {u"JsCallClient:s1:6s6:Zone 9s0:", true, "s6;sZone 9;s;"},
      // A count covers the colons and letters inside the text.
      {u"JsCallClient:s5:a:s1:o1:7", true, "sa:s1:;o;"},
      {u"JsCallClient:o4:true", true, "o;"},
      {u"JsCallClient:s2:\u4f60\u597d", true, "s??;"},
      {u"JsCallClient:s9:short", false, ""},
      {u"JsCallClient:s:x", false, ""},
      {u"JsCallClient:x1:a", false, ""},
      {u"JsCallClient:s1a", false, ""},
      {u"JsCallClient:s99999999999:a", false, ""},
      {u"jsCallClient:s1:7", false, ""},
      {u"s1:7", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.message));
    std::vector<ScriptArg> args;
    ASSERT_EQ(DecodeBridgeMessage(c.message, args), c.ok);
    if (!c.ok) continue;
    std::string described;
    for (const ScriptArg& a : args)
      described += (a.kind == ScriptArgKind::String ? "s" : "o") + Narrow(a.text) + ";";
    EXPECT_EQ(described, c.describe);
  }
}

TEST(PageFunctionScript, ArgumentsAreLiteralsAndOnlyIdentifiersAreCalled) {
  EXPECT_EQ(PageFunctionScript("ClientCallJs", {u"7", u"a\"b\\c"}),
            u"(function(){var f=window.ClientCallJs;if(typeof f!=='function')return false;"
            u"f(\"7\",\"a\\\"b\\\\c\");return true;})()");
  // A text that would end the literal and run as script stays data.
  EXPECT_EQ(PageFunctionScript("f", {u"\");alert(1);//\n</script>\u2028"}),
            u"(function(){var f=window.f;if(typeof f!=='function')return false;"
            u"f(\"\\\");alert(1);//\\u000a\\u003c/script\\u003e\\u2028\");return true;})()");
  // The name goes into the script unquoted, so anything but a single identifier yields an empty
  // script.
  for (const char* bad : {"", "1f", "a.b", "f()", "a b", "x;alert(1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(PageFunctionScript(bad, {}).empty());
  }
  // The limit itself is still allowed; one argument more gives an empty script.
  EXPECT_FALSE(PageFunctionScript("f", std::vector<std::u16string>(PageHost::kMaxPageArguments)).empty());
  EXPECT_TRUE(PageFunctionScript("f", std::vector<std::u16string>(PageHost::kMaxPageArguments + 1)).empty());
}

}  // namespace
