// Text conversions and the two message boxes. The tests run with the
// system code page 936 (Wine under LANG=zh_CN.UTF-8), so the ANSI paths
// carry real GBK bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_box_win.h"
#include "platform/text_win.h"
#include "win_test_support.h"

namespace {

using namespace std::string_literals;

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

// The conversions have to go by length, not by terminator: the s suffix keeps all three characters
// of the embedded nul row, where a plain literal would end at "a". The row outside the BMP turns
// four UTF-8 bytes into two UTF-16 units, a surrogate pair.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", L""},
    {"ascii", "launcher.exe", L"launcher.exe"},
    {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
    {"mixed", "\xE5\x90\xAF\xE5\x8A\xA8 failed", L"\u542F\u52A8 failed"},
    {"outside the BMP", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    {"embedded nul", "a\0b"s, L"a\0b"s},
};

TEST(TextTest, Utf8RoundTrips) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
  }
}

TEST(TextTest, BrokenInputIsReplacedNotDropped) {
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            L"a\uFFFDb");
  EXPECT_EQ(WideToUtf8(L"a\xD800"
                       L"b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(TextTest, AnsiIsTheSystemCodePage) {
  ASSERT_EQ(GetACP(), 936u) << "the tests expect Wine under LANG=zh_CN.UTF-8";
  const struct {
    std::string gbk;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"config/cg.txt", L"config/cg.txt"},
      {"\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
      {"C:\\\xD3\xCE\xCF\xB7\\a.exe", L"C:\\\u6E38\u620F\\a.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToWide(c.gbk), c.wide);
    EXPECT_EQ(WideToAnsi(c.wide), c.gbk);
  }
}

// ansi picks the function under test and with it the encoding of text and caption. The shown
// strings are what the answerer reads back from the real box.
struct MessageBoxCase {
  const char* name;
  bool ansi;
  const char* text;
  const char* caption;
  UINT type;
  int answer;
  const wchar_t* shownText;
  const wchar_t* shownCaption;
};

const MessageBoxCase kMessageBoxCases[] = {
    {"utf-8 texts", false, "\xE5\x90\xAF\xE5\x8A\xA8\xE5\xA4\xB1\xE8\xB4\xA5 x", "\xE5\x90\xAF\xE5\x8A\xA8",
     MB_OK, IDOK, L"\u542F\u52A8\u5931\u8D25 x", L"\u542F\u52A8"},
    {"gbk texts", true, "\xD6\xD0\xCE\xC4?", "\xD3\xCE\xCF\xB7", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL,
     L"\u4E2D\u6587?", L"\u6E38\u620F"},
    {"ok of ok-cancel", false, "q", "c", MB_OKCANCEL, IDOK, L"q", L"c"},
};

TEST(MessageBoxTest, ShowsTheTextsAndReturnsTheAnswer) {
  ASSERT_EQ(GetACP(), 936u);
  for (const MessageBoxCase& c : kMessageBoxCases) {
    SCOPED_TRACE(c.name);
    // Must exist before the call below, which blocks until the box is answered from the answerer's
    // timer.
    MessageBoxAnswerer answerer(c.answer);
    const int result = c.ansi ? ShowMessageBoxAnsi(nullptr, c.text, c.caption, c.type)
                              : ShowMessageBox(nullptr, c.text, c.caption, c.type);
    ASSERT_TRUE(answerer.answered());
    EXPECT_EQ(result, c.answer);
    EXPECT_EQ(answerer.text(), c.shownText);
    EXPECT_EQ(answerer.caption(), c.shownCaption);
  }
}

}  // namespace
