// `check` on small skin folders: each case starts from a skin that checks
// clean, changes one thing, and names the findings (file, line, severity and
// the gist of the message) and the exit code the operator must get.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands.h"
#include "pack_test_support.h"

namespace {

// One row of the table: what to change in the good skin and what the run must then give. Rows are
// filled by position, so a field added or moved here shifts the meaning of each row in kCases. The
// three ways to change the skin are applied in the order they stand: line edits, then the whole
// text, then the files on disk.
struct CheckCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lineEdits;  // 1-based line -> new text
  // Gets the joined text, so it can do what line edits cannot: put bytes before the first line or
  // a NUL in the middle. Null leaves the text alone. Being a plain function pointer, it takes only
  // lambdas without captures.
  std::string (*rawText)(const std::string& text);     // applied after the edits
  // Runs once cg.txt has been written, so it may delete or move that file as well as the pictures.
  // The folder path comes without a trailing slash, so the rows add "/" themselves. Null changes
  // nothing.
  void (*changeFiles)(const std::string& dir);
  // In this table 1 goes with at least one error finding, and 0 with a run that has only warnings,
  // notes or nothing to say. The value 2, for a folder that cannot be checked, has its own test
  // below.
  int exitCode;
  // Plain substrings of the standard output, looked for one by one, so their order in a row proves
  // nothing. Starting with "/cg.txt:4:" leaves out the scratch folder's path, which differs
  // between runs. A "\n" at the end pins the end of the message, so extra text after it fails the
  // case.
  std::vector<std::string> expected;  // each must appear in the output
  // Severities are written with their colon: "error:" matches a finding but not the summary's "0
  // errors", which is printed for good skins too. An empty string must not be listed here, since
  // it is found in every output.
  std::vector<std::string> absent;    // none may appear
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as CheckCase. Without it a failing case would be shown as a dump of the struct's bytes instead
// of its name.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Joins n copies of s, and gives "" when n is zero or less. n counts copies and not bytes: 100
// copies of the two-byte GBK character C4 E3 are 200 bytes. Of those a limit of 127 would end on
// the first half of the 64th character, so the long-title case expects a cut at 126, which is 63
// whole characters.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Gives the table's lambdas a short call that drops the bool result. A file that is not there is
// no error for std::filesystem::remove, so a name that does not match the good skin changes
// nothing and shows up only as an expected finding that never comes. Other failures throw.
void Remove(const std::string& path) { std::filesystem::remove(path); }

// clang-format off
const CheckCase kCases[] = {
    {"CleanSkin", {}, nullptr, nullptr, 0,
     {": 0 errors, 0 warnings - ok"},
     {"error:", "warning:", "note:"}},

    // The count of link sections decides whether the launcher starts at all.
    {"LinkCountZero",
     {{4, "linkCount=0"}}, nullptr, nullptr, 1,
     {"/cg.txt:4: error: linkCount is 0: at least one [linkN] section must be counted"}, {}},
    {"LinkCountAbsent",
     {{4, "; linkCount left out"}}, nullptr, nullptr, 1,
     {"/cg.txt:1: error: [global] has no linkCount"}, {}},
    {"NoGlobalSection",
     {{1, "[globals]"}}, nullptr, nullptr, 1,
     {"/cg.txt: error: there is no [global] section, so no linkCount"}, {}},
    {"CountedSectionsMissing",
     {{4, "linkCount=4"}}, nullptr, nullptr, 0,
     {"/cg.txt:4: warning: linkCount is 4 but [link3] to [link4] are missing"}, {"error:"}},
    {"SectionBeyondCount",
     {{4, "linkCount=1"}}, nullptr, nullptr, 0,
     {"/cg.txt:25: warning: [link2] is not read: linkCount is 1",
      "/cg.txt:4: warning: no link has type 4"}, {"error:"}},

    // Picture numbers must name a [gamePicN] section.
    {"EdgeImageOutOfRange",
     {{12, "edgeImage3=5"}}, nullptr, nullptr, 1,
     {"/cg.txt:12: error: edgeImage3 = 5 and names no picture: valid numbers are 1 to 2"}, {}},
    {"EdgeImageDefaultsToNine",
     {{12, "; edgeImage3 left out"}}, nullptr, nullptr, 1,
     {"/cg.txt:1: error: edgeImage3 is not set (so it is 9) and names no picture"}, {}},
    {"ButtonImageZero",
     {{41, "image=0"}}, nullptr, nullptr, 1,
     {"/cg.txt:41: error: [gamebutton1] image = 0 names no picture"}, {}},
    {"NoPicturesAtAll",
     {{5, "picCount=0"}}, nullptr, nullptr, 1,
     {"/cg.txt:10: error: edgeImage1 = 1 and names no picture: "
      "there are no pictures (picCount is 0)",
      "/cg.txt:30: warning: [gamepic1] is not read: picCount is 0"}, {}},

    // The login hand-off.
    {"EmptyGameHeader",
     {{3, "gameheader="}}, nullptr, nullptr, 1,
     {"/cg.txt:3: error: gameheader is empty"}, {}},
    {"EmptyGameHeaderWithoutLoginWindow",
     {{3, "gameheader="}, {18, "firstUrl=http://example.com/game"}}, nullptr, nullptr, 0, {},
     {"gameheader", "error:"}},
    {"FirstUrlTooShort",
     {{18, "firstUrl=ab"}}, nullptr, nullptr, 0,
     {"/cg.txt:18: warning: firstUrl \"ab\" is too short to count"}, {}},
    {"NoLoginPageArea",
     {{26, "type=0"}}, nullptr, nullptr, 0,
     {"/cg.txt:4: warning: no link has type 4"}, {}},

    // The script bridge answers the game page only when its host can be read.
    {"FirstUrlGivesBridge",
     {{18, "firstUrl=http://User@Game.Example.com:8080/play?x=1"}}, nullptr, nullptr, 0, {},
     {"script bridge", "warning:", "note:"}},
    {"FirstUrlNotWeb",
     {{18, "firstUrl=ftp://example.com/game"}}, nullptr, nullptr, 0,
     {"/cg.txt:18: warning: firstUrl \"ftp://example.com/game\": the game window opens on it, but "
      "its page gets no script bridge (JsCallClient calls are ignored): the bridge answers only "
      "http:// and https:// pages, not \"ftp:\"\n"}, {}},
    {"FirstUrlWithoutScheme",
     {{18, "firstUrl=www.example.com/game"}}, nullptr, nullptr, 0,
     {"/cg.txt:18: warning: firstUrl \"www.example.com/game\": the game window opens on it, but "
      "its page gets no script bridge (JsCallClient calls are ignored): it is not an http:// or "
      "https:// address\n"}, {}},
    {"FirstUrlPercentEscapedHost",
     {{18, "firstUrl=http://ex%61mple.com/game"}}, nullptr, nullptr, 0,
     {"no script bridge (JsCallClient calls are ignored): its host has percent escapes; write the "
      "host plainly\n"}, {}},
    {"FirstUrlInternationalHost",
     {{18, "firstUrl=https://\xC0\xFD\xD7\xD3.com/game"}}, nullptr, nullptr, 0,
     {"/cg.txt:18: warning: firstUrl \"https://例子.com/game\": the game window opens on it, but its "
      "page gets no script bridge (JsCallClient calls are ignored): its host is not ASCII; browsers "
      "report such a host in its xn-- form, so write that form\n"}, {}},
    {"FirstUrlPortNotANumber",
     {{18, "firstUrl=http://example.com:80a/game"}}, nullptr, nullptr, 0,
     {"no script bridge (JsCallClient calls are ignored): its port \"80a\" is not a number from 0 "
      "to 65535\n"}, {}},
    {"FirstUrlPortTooLarge",
     {{18, "firstUrl=http://example.com:65536"}}, nullptr, nullptr, 0,
     {"its port \"65536\" is not a number from 0 to 65535\n"}, {}},
    {"FirstUrlEmptyLabel",
     {{18, "firstUrl=http://game..example.com/"}}, nullptr, nullptr, 0,
     {"no script bridge (JsCallClient calls are ignored): its host \"game..example.com\" is not a "
      "host name (letters, digits, '-' and '_' in dot-separated labels) nor an IPv6 address in "
      "brackets\n"}, {}},
    {"FirstUrlWithoutHost",
     {{18, "firstUrl=https:///game"}}, nullptr, nullptr, 0,
     {"(JsCallClient calls are ignored): it names no host\n"}, {}},
    {"BridgeHostsListed",
     {{7, "bridgeHosts=pay.example.com, *.CDN.example.net"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: note: bridgeHosts: besides the game's own host and its subdomains, the script "
      "bridge answers pages from pay.example.com, *.cdn.example.net\n"},
     {"warning:"}},
    {"BridgeHostsRejected",
     {{7, "bridgeHosts=https://pay.example.com/ ads.example.com:443,*ads.example.com "
          "\xC0\xFD\xD7\xD3.com ok.example.com a..b"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: warning: bridgeHosts entry \"https://pay.example.com/\" is not a host name or "
      "\"*.domain\": the launcher leaves it out; write the host alone, without scheme or path\n",
      "/cg.txt:7: warning: bridgeHosts entry \"ads.example.com:443\" is not a host name or "
      "\"*.domain\": the launcher leaves it out; leave the port out: ports are not compared\n",
      "/cg.txt:7: warning: bridgeHosts entry \"*ads.example.com\" is not a host name or "
      "\"*.domain\": the launcher leaves it out; a wildcard is allowed only as \"*.\" before a "
      "domain name\n",
      "/cg.txt:7: warning: bridgeHosts entry \"例子.com\" is not a host name or \"*.domain\": the "
      "launcher leaves it out; write an international name in its xn-- form\n",
      "/cg.txt:7: warning: bridgeHosts entry \"a..b\" is not a host name or \"*.domain\": the "
      "launcher leaves it out\n",
      "/cg.txt:7: note: bridgeHosts: besides the game's own host and its subdomains, the script "
      "bridge answers pages from ok.example.com\n",
      ": 0 errors, 5 warnings - ok"}, {}},
    {"BridgeHostsNothingUsable",
     {{7, "bridgeHosts=*.1.2.3.4"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: warning: bridgeHosts entry \"*.1.2.3.4\" is not a host name or \"*.domain\": the "
      "launcher leaves it out; a wildcard is allowed only as \"*.\" before a domain name\n"},
     {"note:"}},

    {"HandOffHostsListed",
     {{7, "handOffHosts=s1.example.com, *.Play.example.com"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: note: handOffHosts: the login page hands over only games on s1.example.com, "
      "*.play.example.com; a marker URL leading anywhere else is refused\n"},
     {"warning:"}},
    {"HandOffHostsRejected",
     {{7, "handOffHosts=http://s1.example.com/ s2.example.com"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: warning: handOffHosts entry \"http://s1.example.com/\" is not a host name or "
      "\"*.domain\": the launcher leaves it out; write the host alone, without scheme or path\n",
      "/cg.txt:7: note: handOffHosts: the login page hands over only games on s2.example.com;"},
     {"error:"}},
    {"HandOffHostsNothingUsable",
     {{7, "handOffHosts=s1.example.com:80"}}, nullptr, nullptr, 1,
     {"/cg.txt:7: warning: handOffHosts entry \"s1.example.com:80\" is not a host name",
      "/cg.txt:7: error: handOffHosts is set but names no usable host: the login page can hand "
      "over no game at all\n"},
     {"note:"}},
    {"HandOffHostsBlank",
     {{7, "handOffHosts= , "}}, nullptr, nullptr, 0, {}, {"handOffHosts"}},

    // The pages' engine on Windows.
    {"EngineUnknown",
     {{7, "engine=edge"}}, nullptr, nullptr, 1,
     {"/cg.txt:7: error: engine = \"edge\" is not auto, webview2 or system: the Windows launcher "
      "goes by auto"},
     {}},
    {"EngineWebView2",
     {{7, "engine= WebView2"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: note: engine = webview2: players without Microsoft's WebView2 runtime"},
     {"error:", "warning:"}},
    {"EngineSystemOrAuto",
     {{7, "engine=System"}}, nullptr, nullptr, 0, {}, {"engine"}},

    // Numbers the launcher reads differently from what was written.
    {"HexadecimalColour",
     {{9, "titleColor=0xFF"}}, nullptr, nullptr, 1,
     {"/cg.txt:9: error: titleColor = 0xFF is hexadecimal", "takes it as 0; write 255"}, {}},
    {"HexadecimalWebColour",
     {{9, "titleColor=0xF0D48A"}}, nullptr, nullptr, 1,
     {"/cg.txt:9: error: titleColor = 0xF0D48A is hexadecimal: the launcher reads only decimal "
      "numbers and takes it as 0; if 0xF0D48A is the colour number (0x00BBGGRR), write 15783050; "
      "if it is the web colour #F0D48A (red, green, blue), write 9098480\n"}, {}},
    {"HexadecimalNumberThatIsNoColour",
     {{8, "port=0x1F90"}}, nullptr, nullptr, 1,
     {"/cg.txt:8: error: port = 0x1F90 is hexadecimal: the launcher reads only decimal numbers "
      "and takes it as 0; write 8080\n"}, {"web colour"}},
    {"EmptyPortIsNotTheDefault",
     {{8, "port="}}, nullptr, nullptr, 0,
     {"/cg.txt:8: warning: port is empty: the launcher reads 0, not the default 80"}, {}},
    {"TextAfterNumber",
     {{23, "x=10px"}}, nullptr, nullptr, 0,
     {"/cg.txt:23: warning: x = \"10px\": the launcher reads 10 and ignores the rest"}, {}},

    // Values longer than their field are cut.
    {"LongTitle",
     {{2, "title=" + std::string(200, 'a')}}, nullptr, nullptr, 0,
     {"/cg.txt:2: warning: title is 200 bytes long: the launcher keeps only the first 127 bytes"},
     {"split"}},
    {"LongGbkTitleCutBeforeCharacter",
     {{2, "title=" + Repeat("\xC4\xE3", 100)}}, nullptr, nullptr, 0,
     {"keeps only the first 126 bytes", "would split a Chinese character"}, {}},
    {"LongTips",
     {{43, "tips=" + std::string(40, 't')}}, nullptr, nullptr, 0,
     {"/cg.txt:43: warning: tips is 40 bytes long: the launcher keeps only the first 31 bytes"},
     {}},

    // What the text looks like to the launcher's reader.
    {"BomBeforeGlobalHeader", {},
     [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, nullptr, 1,
     {"/cg.txt:1: error: the file starts with a UTF-8 byte-order mark "
      "right before the [global] header",
      "linkCount is lost with the [global] header"}, {}},
    {"BomBeforeComment", {},
     [](const std::string& t) { return "\xEF\xBB\xBF; skin\r\n" + t; }, nullptr, 0,
     {"/cg.txt:1: warning: the file starts with a UTF-8 byte-order mark"},
     {"error:", "line without '='"}},
    {"NulByteEndsText", {},
     [](const std::string& t) {
       // The argument is const, so the change is made on a copy.
       std::string s = t;
       s.insert(s.find("[gamePic1]"), 1, '\0');
       return s;
     }, nullptr, 1,
     {"/cg.txt:30: error: NUL byte",
      "/cg.txt:5: warning: picCount is 2 but [gamePic1] to [gamePic2] are missing"}, {}},
    {"UnterminatedHeader",
     {{25, "[link2"}}, nullptr, nullptr, 1,
     {"/cg.txt:25: error: section header without ']'",
      "/cg.txt:4: warning: linkCount is 2 but [link2] is missing"}, {}},
    // The reader skips line breaks after a '[' as blanks.
    {"HeaderNameOnNextLine",
     {{19, "["}, {20, "  Link1 ]"}}, nullptr, nullptr, 0,
     {"/cg.txt:19: warning: '[' ends the line: the launcher reads the header's name on line 20, "
      "as [link1]; write the header on one line\n"},
     {"error:", "[link1] is missing", "line without '='"}},
    {"BracketAloneSwallowsNextLine",
     {{25, "["}}, nullptr, nullptr, 1,
     {"/cg.txt:25: error: section header without ']' (it takes line 26 as the rest of its name, so "
      "that line is lost too)",
      "/cg.txt:4: warning: linkCount is 2 but [link2] is missing"}, {}},
    {"DuplicateKey",
     {{7, "title=Other"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: warning: \"title\" is set again (first on line 2): "
      "the launcher uses this later value"}, {}},
    {"UnknownKey",
     {{7, "delay=5"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: note: \"delay\" is not a key the launcher reads in [global]"},
     {"warning:"}},
    {"UnknownKeyCloseToKnown",
     {{7, "notifyTitle=Game"}}, nullptr, nullptr, 0,
     {"/cg.txt:7: warning: \"notifyTitle\" is not a key the launcher reads in [global]; did you "
      "mean \"notityTitle\"?\n"}, {}},
    {"UnknownKeyCloseToKnownInNumberedSection",
     {{23, "xx=10"}, {28, "hieght=100"}}, nullptr, nullptr, 0,
     {"/cg.txt:28: warning: \"hieght\" is not a key the launcher reads in [link2]; did you mean "
      "\"height\"?\n",
      // Two letters are too few to guess from.
      "/cg.txt:23: note: \"xx\" is not a key the launcher reads in [link1]\n"}, {}},
    {"CloseButtonWithoutUrl",
     {{21, "type=3"}, {22, "; no url"}}, nullptr, nullptr, 0,
     {"/cg.txt:20: warning: [link1] (a type 3 button) has no url line: url then defaults to "
      "\"_blank\", and every button opens its url when pressed, so this one asks Windows to open "
      "\"_blank\" each time; write url= with nothing after it\n"}, {}},
    {"LinkButtonWithoutUrl",
     {{22, "; no url"}}, nullptr, nullptr, 0,
     {"/cg.txt:20: warning: [link1] (a type 1 button) has no url line", "write url= and the page "
      "it should open\n"}, {}},
    {"CloseButtonWithEmptyUrl",
     {{21, "type=3"}, {22, "url="}}, nullptr, nullptr, 0, {": 0 errors, 0 warnings - ok"},
     {"no url line"}},
    {"ButtonWithoutUrlWithoutLoginWindow",
     {{18, "firstUrl=http://example.com/game"}, {22, "; no url"}}, nullptr, nullptr, 0, {},
     {"no url line"}},
    {"NotGbkNamesItsLine",
     {{27, "url=http://example.com/\x81"}}, nullptr, nullptr, 0,
     {"/cg.txt:27: warning: the text is not valid GBK\n"}, {}},
    {"Utf8Text",
     {{2, "title=\xE6\x98\x9F\xE9\x99\xA8"}}, nullptr, nullptr, 0,
     {"/cg.txt:2: note: the text is UTF-8: pack converts it to GBK"}, {"warning:"}},

    // Pictures.
    {"MissingConfig", {}, nullptr,
     [](const std::string& d) { Remove(d + "/cg.txt"); }, 1,
     {"/cg.txt: error: missing: the launcher stops at start-up with \"读取ini文件失败\""},
     {"config/cg.txt"}},
    {"ConfigOneFolderTooDeep", {}, nullptr,
     [](const std::string& d) {
       // The folder has to exist first, since rename does not create the parents of its target.
       std::filesystem::create_directories(d + "/config");
       // A move and not a copy: the folder given to check must have no cg.txt of its own, or the
       // hint about config/cg.txt would not be what is tested.
       std::filesystem::rename(d + "/cg.txt", d + "/config/cg.txt");
     }, 1,
     {"there is a config/cg.txt: give the folder that holds cg.txt"}, {}},
    {"MissingBackground", {}, nullptr,
     [](const std::string& d) { Remove(d + "/main1.png"); }, 1,
     {"/main1.png: error: missing: the login window's background"}, {}},
    {"PictureNameCase", {}, nullptr,
     [](const std::string& d) {
       // Written anew rather than renamed: a case-only rename is a no-op on
       // some case-insensitive file systems.
       Remove(d + "/main1.png");
       // The picture is a whole one and only its name is wrong, so the finding can come from
       // nothing but the capital letter.
       WriteBytes(d + "/Main1.png", MakePng(20, 10));
     }, 1,
     {"/main1.png: error: missing", "(there is Main1.png: names are case-sensitive)"}, {}},
    {"MissingPressedImage", {}, nullptr,
     [](const std::string& d) { Remove(d + "/1_d.png"); }, 1,
     {"/1_d.png: error: missing: the button of [link1] (type 1), pressed image"}, {}},
    {"MissingPressedImageWithoutLoginWindow",
     {{18, "firstUrl=http://example.com/game"}}, nullptr,
     [](const std::string& d) { Remove(d + "/1_d.png"); }, 0,
     {"/1_d.png: note: missing", "not shown while firstUrl is set"}, {"error:"}},
    {"MissingStyleWithoutSprites",
     {{5, "picCount=0"}, {6, "gameButtonCount=0"}}, nullptr,
     [](const std::string& d) { Remove(d + "/style.png"); }, 1,
     {"/style.png: error: missing: the game window's frame and button sprites"}, {}},
    {"StyleNotPng", {}, nullptr,
     [](const std::string& d) { WriteText(d + "/style.png", "GIF89a..."); }, 1,
     {"/style.png: error: not a PNG file: the launcher cannot decode the game window's frame"}, {}},
    {"StyleTruncated", {}, nullptr,
     [](const std::string& d) {
       // Starts from a proper picture of 8 x 12, the size the good skin's style.png has, so the
       // cut below is the only fault.
       std::vector<uint8_t> png = MakePng(8, 12);
       // Forty bytes keep the 8-byte signature and the 25-byte IHDR chunk, 33 in all, and 7 bytes
       // of what follows. The file is thus still recognised as a PNG with a readable size but has
       // no complete picture data, which must be reported as damage and not as "not a PNG file".
       png.resize(40);
       WriteBytes(d + "/style.png", png);
     }, 1,
     {"/style.png: error: a damaged PNG"}, {}},
    // The launcher's size limit, judged from the header: a header alone
    // claiming 65535 x 65535 (nothing behind it decodes), a real picture one
    // pixel too wide, one of as many pixels as the limit allows.
    {"BackgroundHeaderOverLimit", {}, nullptr,
     [](const std::string& d) {
       // A tiny picture is enough, because only the size its header claims matters here and no
       // large picture has to be encoded.
       std::vector<uint8_t> png = MakePng(2, 2);
       // In a PNG the width stands at bytes 16 to 19 and the height at 20 to 23, high byte first.
       // Setting the two low bytes of each turns 00 00 00 02 into 00 00 FF FF, which is 65535. The
       // chunk's checksum is not redone, so the expected "too large" has to be decided from the
       // size fields before the checksum or the pixels matter.
       for (size_t at : {16u, 20u}) png[at + 2] = png[at + 3] = 0xFF;
       WriteBytes(d + "/main1.png", png);
     }, 1,
     {"/main1.png: error: too large: 65535 x 65535 pixels, over the limit of 16384 pixels a side and "
      "40000000 pixels in all; the launcher refuses it unread, as if it were missing: the login "
      "window's background"}, {}},
    {"LogoOneColumnOverLimit", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/logo.png", MakePng(16385, 1)); }, 1,
     {"/logo.png: error: too large: 16385 x 1 pixels"}, {}},
    {"PressedImageOverLimitWithoutLoginWindow",
     {{18, "firstUrl=http://example.com/game"}}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/1_d.png", MakePng(8000, 5001)); }, 0,
     {"/1_d.png: note: too large: 8000 x 5001 pixels"}, {"error:"}},
    {"LogoAtTheAreaLimit", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/logo.png", MakePng(16384, 2441)); }, 0,
     {}, {"too large", "error:"}},
    {"PressedImageOfOtherSize", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/1_d.png", MakePng(6, 3)); }, 0,
     {"/1_d.png: warning: is 6 x 3, but 1_n.png is 5 x 3"}, {}},
    {"SpriteOutsideStyle",
     {{39, "height=5"}}, nullptr, nullptr, 0,
     {"/cg.txt:35: warning: [gamePic2] (used by [gamebutton1]): "
      "its 3 frames (4, 0, 4 x 15) reach outside style.png (8 x 12)"}, {}},
    {"UnusedFileNotPng", {}, nullptr,
     [](const std::string& d) { WriteText(d + "/extra.png", "text"); }, 0,
     {"/extra.png: warning: has a .png name but is not a PNG file"}, {}},

    // The optional icon must make a Windows icon: square, 256 or more.
    {"IconSquareAtTheMinimum", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/icon.png", MakePng(256, 256)); }, 0,
     {": 0 errors, 0 warnings - ok"}, {"icon.png"}},
    {"IconNotSquare", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/icon.png", MakePng(300, 256)); }, 1,
     {"/icon.png: error: is 300 x 256: the icon must be square"}, {}},
    {"IconTooSmall", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/icon.png", MakePng(255, 255)); }, 1,
     {"/icon.png: error: is 255 x 255: the icon must be at least 256 x 256"}, {}},
    {"IconNotPng", {}, nullptr,
     [](const std::string& d) { WriteText(d + "/icon.png", "GIF89a"); }, 1,
     {"/icon.png: error: not a PNG file: pack cannot make the launchers' icon"}, {"has a .png name"}},
    {"IconOverLimit", {}, nullptr,
     [](const std::string& d) {
       std::vector<uint8_t> png = MakePng(2, 2);
       // The same header change as for main1.png. The claimed 65535 x 65535 is square and above
       // 256, so it meets the icon's two own rules and only the general size limit can be what is
       // reported.
       for (size_t at : {16u, 20u}) png[at + 2] = png[at + 3] = 0xFF;
       WriteBytes(d + "/icon.png", png);
     }, 1,
     {"/icon.png: error: too large: 65535 x 65535 pixels"}, {}},
    {"IconNamedInCapitals", {}, nullptr,
     [](const std::string& d) { WriteBytes(d + "/Icon.png", MakePng(256, 256)); }, 0,
     {"/Icon.png: warning: is not used: the launchers' icon", "must be named icon.png (names are case-sensitive)"},
     {"error:"}},
};
// clang-format on

class CheckCaseTest : public ::testing::TestWithParam<CheckCase> {};

// Runs one row: writes the good skin, applies the row's changes, runs the command in this process
// and compares the exit code and the text. The checks are EXPECTs, so one run shows every part of
// the row that does not hold.
TEST_P(CheckCaseTest, ReportsFindingAndExitCode) {
  const CheckCase& c = GetParam();
  ScratchDir dir;
  // Has to come before the row's changes, which overwrite or delete files of this skin.
  WriteGoodSkin(dir.Path());
  std::vector<std::string> lines = GoodConfigLines();
  // Line numbers count from 1 and the vector from 0, so {4, "linkCount=0"} replaces lines[3]. A
  // number outside the good config makes at() throw, 0 included, since 0 - 1 becomes the largest
  // size_t, and the case fails instead of writing out of bounds.
  for (const auto& edit : c.lineEdits) lines.at(static_cast<size_t>(edit.first - 1)) = edit.second;
  std::string text = JoinLines(lines);
  // Works on the text with the edits already in it, so a row may use both.
  if (c.rawText) text = c.rawText(text);
  WriteText(dir / "cg.txt", text);
  // Must stay after the write of cg.txt: the rows that remove or move that file would otherwise
  // have it put back.
  if (c.changeFiles) c.changeFiles(dir.Path());

  CommandOutput output;
  const int code = RunCheckCommand(dir.Path(), output);
  // Both streams are printed on failure, because a run that stops early explains itself on the
  // error stream and may leave the other one empty.
  EXPECT_EQ(code, c.exitCode) << output.out << output.err;
  for (const std::string& s : c.expected)
    EXPECT_NE(output.out.find(s), std::string::npos) << s << "\n---\n" << output.out;
  for (const std::string& s : c.absent)
    EXPECT_EQ(output.out.find(s), std::string::npos) << s << "\n---\n" << output.out;
}

// The last argument makes the row's name the end of the test's name, as in
// Skins/CheckCaseTest.ReportsFindingAndExitCode/CleanSkin, so one row can be picked with a filter.
// Names must therefore be unique and made of letters and digits only, or GoogleTest refuses them.
INSTANTIATE_TEST_SUITE_P(Skins, CheckCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// A folder that cannot be read as a skin gives 2, apart from the 1 of a skin with errors, so that
// scripts can tell a wrong path from a bad skin. The reason goes to the error stream, not among
// the findings.
TEST(CheckCommand, FolderThatDoesNotExistCannotBeChecked) {
  ScratchDir dir;
  CommandOutput output;
  EXPECT_EQ(RunCheckCommand(dir / "nothing-here", output), 2);
  EXPECT_NE(output.err.find("no such folder"), std::string::npos);
}

// A byte-order mark that hides [global] is reported first, with what it
// costs right after it, and the findings further down still show.
TEST(CheckCommand, MarkBeforeGlobalComesFirstAndHidesNothingBelow) {
  // Uses its own test and not a table row because the table cannot check the order of findings.
  ScratchDir dir;
  WriteGoodSkin(dir.Path());
  std::vector<std::string> lines = GoodConfigLines();
  lines[8] = "titleColor=0x10";  // line 9, under the hidden header
  lines[40] = "image=7";         // line 41
  // The mark is put on the same line as the [global] header and adds no line, so the numbers 9 and
  // 41 still hold.
  WriteText(dir / "cg.txt", "\xEF\xBB\xBF" + JoinLines(lines));
  CommandOutput output;
  EXPECT_EQ(RunCheckCommand(dir.Path(), output), 1);
  // The summary stands last and closes the list: its count of 4 is the four findings named before
  // it, so a further error fails the test even though it is not named here.
  const std::vector<std::string> inOrder = {
      "/cg.txt:1: error: the file starts with a UTF-8 byte-order mark right before the [global] "
      "header",
      "/cg.txt:1: error: linkCount is lost with the [global] header: the launcher counts no "
      "[linkN] section and ends at start-up without any message\n",
      "/cg.txt:9: error: titleColor = 0x10 is hexadecimal",
      "/cg.txt:41: error: [gamebutton1] image = 7 names no picture", ": 4 errors, 0 warnings\n"};
  // Each search starts where the previous match ended, so the findings have to appear in this
  // order. Other text between them is allowed.
  size_t from = 0;
  for (const std::string& finding : inOrder) {
    const size_t at = output.out.find(finding, from);
    // An ASSERT and not an EXPECT: after a miss, npos plus the length would wrap round to a small
    // offset and the remaining searches would start at a meaningless place.
    ASSERT_NE(at, std::string::npos) << finding << "\n---\n" << output.out;
    from = at + finding.size();
  }
}

TEST(CheckCommand, FindingsComeInLineOrderWithConfigFirst) {
  ScratchDir dir;
  WriteGoodSkin(dir.Path());
  std::vector<std::string> lines = GoodConfigLines();
  // The good skin has two pictures, so 7 names none and gives the second of the three errors.
  lines[40] = "image=7";         // line 41
  lines[8] = "titleColor=0x10";  // line 9
  WriteText(dir / "cg.txt", JoinLines(lines));
  // The third error, from a file other than cg.txt, is needed to see where the pictures' findings
  // come.
  std::filesystem::remove(dir / "logo.png");
  CommandOutput output;
  EXPECT_EQ(RunCheckCommand(dir.Path(), output), 1);
  // The colon after the number keeps the search from matching a longer line number that begins
  // with 9.
  const size_t colour = output.out.find("/cg.txt:9:");
  const size_t image = output.out.find("/cg.txt:41:");
  const size_t logo = output.out.find("/logo.png:");
  // Three errors are the two in cg.txt and the missing logo.png, so the search also fails when
  // there is one more or one fewer.
  const size_t summary = output.out.find(": 3 errors, 0 warnings");
  ASSERT_NE(colour, std::string::npos);
  // This check cannot be left to the comparisons below: npos is the largest size_t, so a summary
  // that was not found would pass as coming after the logo.
  ASSERT_NE(summary, std::string::npos) << output.out;
  // The comparisons also show that the image and logo findings exist. A missing image would be
  // npos and pass this one but fail the next, and a missing logo would fail the last, as npos is
  // not less than the summary's place.
  EXPECT_LT(colour, image);
  EXPECT_LT(image, logo);
  EXPECT_LT(logo, summary);
}

}  // namespace
