#include "game/script_commands.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

ScriptArg Text(std::u16string text) {
  ScriptArg arg;
  arg.kind = ScriptArgKind::String;
  arg.text = std::move(text);
  return arg;
}

// The value is passed as raw bits; the kind decides how they are read, so 0xFFFFFFFF as Unsigned
// decodes to -1.
ScriptArg Number(ScriptArgKind kind, uint32_t bits) {
  ScriptArg arg;
  arg.kind = kind;
  arg.bits = bits;
  return arg;
}

// Stands in for the OEM code page: ASCII stays one byte, every other
// character takes two bytes as in GBK, and U+FFFF cannot be converted.
bool FakeOem(const std::u16string& text, std::string& out) {
  // Cleared first, since the loop only appends. After a failure the characters converted so far
  // are still in out, so a caller must go by the return value.
  out.clear();
  for (char16_t c : text) {
    if (c == 0xFFFF) {
      return false;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\xB0\xA1";
    }
  }
  return true;
}

// --- Decoding ---------------------------------------------------------------

struct DecodeCase {
  const char* name;
  std::vector<ScriptArg> args;  // in script order
  // In the order the page writes them, the command first.
  int32_t number;
  ScriptAction action;
  // Expected bytes after conversion; empty for every case whose action is None.
  std::string payload;
};

TEST(DecodeScriptCommandTest, Cases) {
  const ScriptArgKind kI4 = ScriptArgKind::Other;
  const DecodeCase cases[] = {
      {"no arguments", {}, 0, ScriptAction::None, ""},
      {"text 7 reports", {Text(u"7")}, 7, ScriptAction::ReportIdentity, ""},
      {"script number 7 arrives as VT_I4", {Number(kI4, 7)}, 0, ScriptAction::None, ""},
      {"VT_INT 7", {Number(ScriptArgKind::Integer, 7)}, 7, ScriptAction::ReportIdentity, ""},
      {"VT_UINT 7", {Number(ScriptArgKind::Unsigned, 7)}, 7, ScriptAction::ReportIdentity, ""},
      {"VT_UINT all ones", {Number(ScriptArgKind::Unsigned, 0xFFFFFFFF)}, -1, ScriptAction::None, ""},
      {"blank then 1 ends", {Text(u" 1")}, 1, ScriptAction::EndDialog, ""},
      {"other blanks then 1", {Text(u"\t\r\n1")}, 1, ScriptAction::EndDialog, ""},
      {"plus sign", {Text(u"+2")}, 2, ScriptAction::Restart, ""},
      {"minus sign", {Text(u"-7")}, -7, ScriptAction::None, ""},
      {"12 is not 1", {Text(u"12")}, 12, ScriptAction::None, ""},
      {"digits then text", {Text(u"7abc")}, 7, ScriptAction::ReportIdentity, ""},
      {"no digits", {Text(u"abc")}, 0, ScriptAction::None, ""},
      {"empty text", {Text(u"")}, 0, ScriptAction::None, ""},
      {"huge number clamps", {Text(u"99999999999999999999")}, INT32_MAX, ScriptAction::None, ""},
      {"3 is accepted and does nothing", {Text(u"3"), Text(u"x"), Text(u"")}, 3, ScriptAction::None, ""},
      {"5 is accepted and does nothing", {Text(u"5"), Text(u"42"), Text(u"")}, 5, ScriptAction::None, ""},
      {"6 with three arguments takes the middle one",
       {Text(u"6"), Text(u"abc"), Text(u"")},
       6,
       ScriptAction::SetTitle,
       "abc"},
      {"6 with two arguments takes the command itself",
       {Text(u"6"), Text(u"abc")},
       6,
       ScriptAction::SetTitle,
       "6"},
      {"6 alone does nothing", {Text(u"6")}, 6, ScriptAction::None, ""},
      {"6 with four arguments takes the third",
       {Text(u"6"), Text(u"a"), Text(u"b"), Text(u"c")},
       6,
       ScriptAction::SetTitle,
       "b"},
      {"6 with a number payload",
       {Text(u"6"), Number(ScriptArgKind::Integer, 5), Text(u"")},
       6,
       ScriptAction::None,
       ""},
      {"6 with an unconvertible payload",
       {Text(u"6"), Text(u"a\uFFFF"), Text(u"")},
       6,
       ScriptAction::None,
       ""},
      {"6 with a non-ASCII payload",
       {Text(u"6"), Text(u"\u4E2D"), Text(u"")},
       6,
       ScriptAction::SetTitle,
       "\xB0\xA1"},
      {"4 with a web link",
       {Text(u"4"), Text(u"https://pay.example.com/?a=1"), Text(u"")},
       4,
       ScriptAction::SetButtonLink,
       "https://pay.example.com/?a=1"},
      {"4 with a local program",
       {Text(u"4"), Text(u"C:\\Windows\\System32\\calc.exe"), Text(u"")},
       4,
       ScriptAction::None,
       ""},
      {"4 with a file URL", {Text(u"4"), Text(u"file:///C:/evil.bat"), Text(u"")}, 4, ScriptAction::None, ""},
      {"4 with two arguments: the payload is \"4\"",
       {Text(u"4"), Text(u"http://example.com")},
       4,
       ScriptAction::None,
       ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptCommand command = DecodeScriptCommand(c.args, FakeOem);
    EXPECT_EQ(command.number, c.number);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.payload, c.payload);
  }
}

struct PayloadSizeCase {
  const char* name;
  std::u16string payload;
  bool accepted;
};

TEST(DecodeScriptCommandTest, ConvertedPayloadMustFitItsFieldWithTheTerminator) {
  const PayloadSizeCase cases[] = {
      {"255 bytes", std::u16string(255, u'a'), true},
      {"256 bytes", std::u16string(256, u'a'), false},
      {"127 double-byte characters", std::u16string(127, u'\u4E2D'), true},
      {"128 double-byte characters, 128 UTF-16 units", std::u16string(128, u'\u4E2D'), false},
  };
  for (const PayloadSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptCommand command = DecodeScriptCommand({Text(u"6"), Text(c.payload), Text(u"")}, FakeOem);
    EXPECT_EQ(command.action == ScriptAction::SetTitle, c.accepted);
  }
}

TEST(DecodeScriptCommandTest, WithoutAConverterPayloadCommandsDoNothing) {
  EXPECT_EQ(DecodeScriptCommand({Text(u"6"), Text(u"abc"), Text(u"")}, nullptr).action, ScriptAction::None);
  EXPECT_EQ(DecodeScriptCommand({Text(u"7")}, nullptr).action, ScriptAction::ReportIdentity);
}

// --- Texts for the page ---------------------------------------------------

TEST(ScriptTitle, TitleHyphenPayloadCutTo255Bytes) {
  EXPECT_EQ(ScriptTitleText("Game", "abc"), "Game-abc");
  EXPECT_EQ(ScriptTitleText("Game", ""), "Game-");
  const std::string title(127, 't');
  const std::string payload(255, 'p');
  // The title and hyphen take 128 bytes, which leaves 127 of the 255 for the payload.
  const std::string joined = ScriptTitleText(title, payload);
  EXPECT_EQ(joined.size(), 255u);
  EXPECT_EQ(joined, title + "-" + std::string(127, 'p'));
  // A double-byte character across the limit is dropped whole.
  EXPECT_EQ(ScriptTitleText(std::string(253, 't'), "\xB0\xA1"), std::string(253, 't') + "-");
}

// The limit of 63 covers the payload alone, so the longest reply here is 2 + 63 = 65 bytes. An
// empty payload still produces the colon, unlike the call without one. In the last case the pair
// would end at byte 64, so both its bytes go and 62 remain.
TEST(Reply, CodeAloneOrCodeColonPayloadCutTo63) {
  EXPECT_EQ(ReplyText(5), "5");
  EXPECT_EQ(ReplyText(-1), "-1");
  EXPECT_EQ(ReplyText(5, "P"), "5:P");
  EXPECT_EQ(ReplyText(5, ""), "5:");
  EXPECT_EQ(ReplyText(5, std::string(63, 'x')), "5:" + std::string(63, 'x'));
  EXPECT_EQ(ReplyText(5, std::string(64, 'x')), "5:" + std::string(63, 'x'));
  EXPECT_EQ(ReplyText(5, std::string(200, 'x')), "5:" + std::string(63, 'x'));
  EXPECT_EQ(ReplyText(5, std::string(62, 'x') + "\xB0\xA1"), "5:" + std::string(62, 'x'));
}

TEST(Identity, HardwareAddressText) {
  // Eight bytes, of which only the first six may appear in the text.
  const uint8_t mac[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x77, 0x88};
  EXPECT_EQ(FormatHardwareAddress(mac), "00-1a-2b-3c-4d-5e");
  const uint8_t high[] = {0xFF, 0xAB, 0x0C, 0xD0, 0x01, 0xE9};
  EXPECT_EQ(FormatHardwareAddress(high), "ff-ab-0c-d0-01-e9");
  // Null stands for an address that could not be had and gives zeros, so the text keeps its length
  // and form.
  EXPECT_EQ(FormatHardwareAddress(nullptr), "00-00-00-00-00-00");
}

TEST(Identity, PayloadAndReply) {
  const std::string mac = "00-1a-2b-3c-4d-5e";
  const std::string report = IdentityPayload(mac, kLookupOk, "1.2.3.4", "web");
  EXPECT_EQ(report, "00-1a-2b-3c-4d-5e,1.2.3.4,web");
  EXPECT_EQ(ReplyText(kIdentityReplyCode, report), "5:00-1a-2b-3c-4d-5e,1.2.3.4,web");
  EXPECT_EQ(IdentityPayload(mac, kLookupUnreachable, "", "web"), "00-1a-2b-3c-4d-5e,127.0.0.1,web");
  EXPECT_EQ(IdentityPayload(mac, kLookupNoAddress, "junk", "web"), "00-1a-2b-3c-4d-5e,127.0.0.1,web");
  // The lookup may legitimately find an empty address.
  EXPECT_EQ(IdentityPayload(mac, kLookupOk, "", ""), "00-1a-2b-3c-4d-5e,,");
}

// --- Lookup page ------------------------------------------------------------

struct LookupCase {
  const char* name;
  std::string page;
  int result;
  // Compared only when the result is kLookupOk.
  std::string address;
};

// A line counts as soon as it holds both brackets, in either order, and the search ends there. The
// address runs from the first [ to the first ]; in "a]b[c]d" the first ] comes before the [, so
// the address is empty yet the lookup still succeeds. The row with a NUL passes its length, 11,
// because a plain literal would end after the x.
TEST(LookupPage, FirstLineHoldingBothBrackets) {
  const LookupCase cases[] = {
      {"address between text", "x [1.2.3.4] y", kLookupOk, "1.2.3.4"},
      {"] before [", "] before [", kLookupOk, ""},
      {"] between [ and ]", "a]b[c]d", kLookupOk, ""},
      {"empty brackets", "[]", kLookupOk, ""},
      {"none", "no address here\nnor here\n", kLookupNoAddress, ""},
      {"empty page", "", kLookupNoAddress, ""},
      {"brackets on different lines", "x [1.2.3.4\n] y\n", kLookupNoAddress, ""},
      {"first such line wins", "<html>\r\nIP: [5.6.7.8]\r\n[9.9.9.9]\r\n", kLookupOk, "5.6.7.8"},
      {"first of several on a line", "a [1.1.1.1] b [2.2.2.2]", kLookupOk, "1.1.1.1"},
      {"last line without a newline", "head\nCurrent [3.3.3.3]", kLookupOk, "3.3.3.3"},
      {"line of only [", "[\n]\n", kLookupNoAddress, ""},
      {"bytes after a NUL", std::string("x\0[4.4.4.4]", 11), kLookupOk, "4.4.4.4"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set to a marker so that a success that never writes the address differs from one that finds
    // an empty address.
    std::string address = "unset";
    EXPECT_EQ(ParseLookupPage(c.page, address), c.result);
    if (c.result == kLookupOk) {
      EXPECT_EQ(address, c.address);
    }
  }
}

}  // namespace
