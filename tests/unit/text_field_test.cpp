#include "config/text_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct CutCase {
  const char* description;
  std::string text;
  size_t width;
  std::string expected;
};

TEST(CutTextField, KeepsAtMostWidthMinusOneBytesAndWholeGbkCharacters) {
  const CutCase cases[] = {
      {"fits exactly", "abc", 4, "abc"},
      {"one byte too long", "abcd", 4, "abc"},
      {"empty", "", 32, ""},
      {"200 bytes into 128", std::string(200, 'x'), 128, std::string(127, 'x')},
      {"40 bytes into 32", std::string(40, 't'), 32, std::string(31, 't')},
      {"width 1 holds only the terminator", "abc", 1, ""},
      {"width 0", "abc", 0, ""},
      // "中" is D6 D0 in GBK.
      {"pair across the cut is dropped whole", "ab\xD6\xD0", 4, "ab"},
      {"pair ending at the cut is kept", "a\xD6\xD0z", 4, "a\xD6\xD0"},
      {"long GBK title", std::string(126, 'x') + "\xD6\xD0", 128, std::string(126, 'x')},
      // A trail byte in the lead range must not be mistaken for a lead byte.
      {"trail byte looking like a lead", "a\xB0\xA1\xB0\xA1", 4, "a\xB0\xA1"},
      {"pairs from the start", "\xB0\xA1\xB0\xA1\xB0\xA1", 4, "\xB0\xA1"},
      // A lead byte takes the next byte along whatever it is, as the system
      // reads the text: cutting after 0x81 would leave half a character.
      {"lead before a byte no GBK character has", "ab\x81 cd", 4, "ab"},
      {"lead before 0x7F", "ab\x81\x7F", 4, "ab"},
      {"lead before 0x5C", "ab\x81\x5C", 4, "ab"},
      {"0x80 is not a lead byte", "ab\x80\x41", 4, "ab\x80"},
      {"0xFF is not a lead byte", "ab\xFF\xA1", 4, "ab\xFF"},
      {"short text is untouched even if it ends in a lead byte", "ab\xD6", 64, "ab\xD6"},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(CutTextField(c.text.c_str(), c.width), c.expected) << c.description;
  }
  EXPECT_EQ(CutTextField(nullptr, 64), "");
}

TEST(ParseDecimal, ReadsLeadingDecimalNumber) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"42", 42},
      {"  42", 42},
      {"\t8", 8},
      {"-7", -7},
      {"+5", 5},
      {"12abc", 12},
      {"3.9", 3},
      {"0xFF", 0},
      {"FF", 0},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {"16777215", 16777215},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999", INT32_MIN},
      // White space as C's isspace has it, ahead of the sign only.
      {"\v\f\r\n 9", 9},
      {"+ 5", 0},
      {"\xA0"
       "5",
       0},
      {"4\0"
       "2",
       4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDecimal(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(ParseDecimal(nullptr), 0);
  // The same reader over counted bytes (a NUL is a character like any other
  // non-digit) and over UTF-16.
  EXPECT_EQ(ParseDecimal(std::string_view("12\0"
                                          "3",
                                          4)),
            12);
  EXPECT_EQ(ParseDecimal(std::string_view("  -77x")), -77);
  EXPECT_EQ(ParseDecimal(std::string_view()), 0);
  EXPECT_EQ(ParseDecimal(u"\t\r 42z"), 42);
  EXPECT_EQ(ParseDecimal(u"-99999999999"), INT32_MIN);
  EXPECT_EQ(ParseDecimal(u"\u3000"
                         u"1"),
            0);                           // an ideographic space is no white space here
  EXPECT_EQ(ParseDecimal(u"\uFF11"), 0);  // nor is a full-width digit a digit
}

}  // namespace
