// Splitting the argument text of page script calls at ':'.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "browser/script_arguments.h"

namespace {

// Eight is the size of the longest case that fits, "1:2:3:4:5:6:7:8"; the nine-field text further
// down is one more than the array holds.
constexpr int kCapacity = 8;

struct SplitCase {
  const char* text;
  std::vector<std::string> arguments;
};

// Names the case by its text in test listings.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SplitScriptArgumentsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitScriptArgumentsTest, GivesTheArgumentsInOrder) {
  const SplitCase& c = GetParam();
  // The splitter writes terminators into the text it is given, so it gets a writable copy and
  // never the string literal behind c.text.
  std::string buffer(c.text);
  char* tokens[kCapacity] = {};
  const int count = SplitScriptArguments(buffer.data(), tokens, kCapacity);
  // The loop below indexes c.arguments by the returned count, so a wrong count has to end the test
  // here.
  ASSERT_EQ(count, static_cast<int>(c.arguments.size()));
  for (int i = 0; i < count; ++i) {
    // Each argument lies inside the caller's buffer, terminated in place.
    EXPECT_GE(tokens[i], buffer.data());
    // The bound is strict because an argument holds at least one character; a text without
    // arguments gives count 0 and never gets this far.
    EXPECT_LT(tokens[i], buffer.data() + buffer.size());
    EXPECT_EQ(std::string(tokens[i]), c.arguments[static_cast<size_t>(i)]) << "argument " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitScriptArgumentsTest,
    testing::Values(SplitCase{"5", {"5"}},
                    SplitCase{"5:abc,def,ghi", {"5", "abc,def,ghi"}},  // commas do not split
                    SplitCase{"7:12:30", {"7", "12", "30"}}, SplitCase{"", {}}, SplitCase{":::", {}},
                    SplitCase{"5::a:", {"5", "a"}},  // runs count as one, ends make nothing
                    SplitCase{"::x", {"x"}}, SplitCase{" : ", {" ", " "}},     // blanks are text
                    SplitCase{"\xD6\xD0:\xCE\xC4", {"\xD6\xD0", "\xCE\xC4"}},  // GBK bytes pass
                    SplitCase{"1:2:3:4:5:6:7:8", {"1", "2", "3", "4", "5", "6", "7", "8"}}));

TEST(SplitScriptArguments, OverwritesTheSeparatorAfterEachArgument) {
  char text[] = "7:12:30";
  char* tokens[kCapacity];
  ASSERT_EQ(SplitScriptArguments(text, tokens, kCapacity), 3);
  // The length is passed because a std::string built from the bare literal would stop at the first
  // NUL. The bytes are 7, NUL, 1, 2, NUL, 3, 0, seven in all. The literal is in pieces so that
  // "\0" followed by "12" is not read as the octal escape \012.
  EXPECT_EQ(std::string(text, sizeof(text) - 1), std::string("7\0"
                                                             "12\0"
                                                             "30",
                                                             7));
}

TEST(SplitScriptArguments, RefusesMoreArgumentsThanCapacityAndLeavesTheTextAlone) {
  char text[] = "1:2:3:4:5:6:7:8:9";
  // Starting from null pointers lets the loop at the end show that a refused call stored no token.
  char* tokens[kCapacity] = {};
  EXPECT_EQ(SplitScriptArguments(text, tokens, kCapacity), -1);
  EXPECT_STREQ(text, "1:2:3:4:5:6:7:8:9");
  for (char* token : tokens) EXPECT_EQ(token, nullptr);
}

TEST(SplitScriptArguments, NullTextHasNoArguments) {
  char* tokens[kCapacity];
  EXPECT_EQ(SplitScriptArguments(nullptr, tokens, kCapacity), 0);
}

}  // namespace
