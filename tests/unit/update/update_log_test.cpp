// The update log's rule: one dated line per check, the file bounded, its
// newest lines kept whole.
#include <gtest/gtest.h>

#include <string>

#include "update/update_log.h"

namespace {

TEST(UpdateLogLine, UtcTimeThenTheTextOnOneLine) {
  const struct {
    LogTime time;
    const char* text;
    const char* line;
  } cases[] = {
      {{}, "nothing newer", "1970-01-01T00:00:00Z nothing newer\n"},
      {{2027, 1, 2, 12, 41, 6}, "x", "2027-01-02T12:41:06Z x\n"},
      {{2100, 12, 31, 23, 59, 59}, "x", "2100-12-31T23:59:59Z x\n"},
      // A server's bytes may hold line ends and other control bytes: the
      // line stays one line.
      {{}, "\"1.1\r\nX\tY\x7f\"", "1970-01-01T00:00:00Z \"1.1??X?Y?\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(UpdateLogLine(c.time, c.text), c.line);
  }
  const std::string longText(2000, 'a');
  EXPECT_EQ(UpdateLogLine(LogTime{}, longText).size(), 21 + kUpdateLogLineTextBytes + 1);
}

TEST(AppendToBoundedLog, AppendsWithinTheBoundElseKeepsTheNewestWholeLines) {
  const struct {
    const char* name;
    std::string existing, line;
    size_t max;
    std::string result;
  } cases[] = {
      {"empty", "", "a\n", 10, "a\n"},
      {"fits exactly", "12345\n", "abc\n", 10, "12345\nabc\n"},
      // Over: the newest lines that leave room for the new one in half the
      // bound (5 bytes: "cc\n" and the new "d\n").
      {"over", "aa\nbb\ncc\n", "d\n", 10, "cc\nd\n"},
      {"one long old line", "0123456789\n", "d\n", 10, "d\n"},
      // A file cut inside a line (read from its tail): that piece goes.
      {"partial first line", "ing\nbb\ncc\n", "dddd\n", 10, "dddd\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppendToBoundedLog(c.existing, c.line, c.max), c.result);
  }
}

// Many checks later the file is still within its bound, ends with the
// newest line and starts at a line's beginning.
TEST(AppendToBoundedLog, NeverGrowsPastTheBound) {
  std::string log;
  for (int i = 0; i < 2000; ++i) {
    const std::string line =
        UpdateLogLine(LogTime{}, "check " + std::to_string(i) + std::string(i % 97, '.'));
    log = AppendToBoundedLog(log, line);
    ASSERT_LE(log.size(), kUpdateLogMaxBytes);
    ASSERT_EQ(log.compare(log.size() - line.size(), line.size(), line), 0);
    ASSERT_EQ(log.compare(0, 5, "1970-"), 0);
  }
  EXPECT_GT(log.size(), kUpdateLogMaxBytes / 2);
}

TEST(UpdateLogPath, PerExecutableUnderTheLaunchersFolder) {
  EXPECT_EQ(UpdateLogPath("/home/p/.local/state", "MyGame", '/'),
            "/home/p/.local/state/launcher/MyGame/update.log");
  EXPECT_EQ(UpdateLogPath("C:\\Users\\p\\AppData\\Local", "MyGame", '\\'),
            "C:\\Users\\p\\AppData\\Local\\launcher\\MyGame\\update.log");
}

}  // namespace
