// CPageScript against the stand-in's page script: argument splitting as the
// page sees it, failures, results, and what a call leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/page_script_win.h"
#include "browser/web_browser_win.h"
#include "browser_test_support.h"
#include "platform/text_win.h"
#include "win_test_support.h"

namespace {

const char kPage[] = "http://game.test/";

class PageScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    files.SetScenario(
        "page http://game.test/\n"
        "function ClientCallJs\n"
        "function Answer returns \"42\"\n"
        "function Broken fails\n");
    ASSERT_TRUE(dialog.Create());
    browser = std::make_unique<CWebBrowserEx>();
    ASSERT_TRUE(browser->Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &dialog, kMappedId));
    // The game window's order: the document is taken right after the
    // second navigation, before the page has loaded.
    browser->Navigate("about:blank");
    browser->AttachUIController(FALSE);
    browser->Navigate(kPage);
    ASSERT_TRUE(script.AttachDocument(browser->GetDocument().get()));
    ASSERT_TRUE(files.WaitFor(std::string("complete top ") + kPage));
  }
  void TearDown() override {
    browser.reset();
    dialog.DestroyWindow();
    DrainMessages();
  }

  std::string LastLine() const {
    const std::vector<std::string> lines = files.Lines();
    return lines.empty() ? std::string() : lines.back();
  }

  StandInFiles files;
  HostDialog dialog;
  std::unique_ptr<CWebBrowserEx> browser;
  CPageScript script;
};

TEST_F(PageScriptTest, CallsTheFunctionWithTheSplitArguments) {
  struct Case {
    const char* args;
    const char* call;  // as the page received it
  };
  const Case cases[] = {
      {"5", "ClientCallJs(\"5\")"},
      {"5:abc,def,ghi", "ClientCallJs(\"5\", \"abc,def,ghi\")"},
      {"7:12:30", "ClientCallJs(\"7\", \"12\", \"30\")"},
      {"", "ClientCallJs()"},
      {":::", "ClientCallJs()"},
      {"5::a:", "ClientCallJs(\"5\", \"a\")"},
      {"1:2:3:4:5:6:7:8", "ClientCallJs(\"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\")"}};
  for (const Case& c : cases) {
    std::string args = c.args;
    EXPECT_TRUE(script.CallScriptFunction("ClientCallJs", nullptr, args.data())) << c.args;
    EXPECT_EQ(LastLine(), std::string("script top ") + kPage + " " + c.call);
  }
}

TEST_F(PageScriptTest, ArgumentsAreTextInTheSystemCodePage) {
  // "中文" in GBK; the expectation follows whatever code page the process has.
  std::string args = "5:\xD6\xD0\xCE\xC4";
  const std::string expected = WideToUtf8(AnsiToWide("\xD6\xD0\xCE\xC4"));
  ASSERT_TRUE(script.CallScriptFunction("ClientCallJs", nullptr, args.data()));
  EXPECT_EQ(LastLine(), std::string("script top ") + kPage + " ClientCallJs(\"5\", \"" + expected + "\")");
}

TEST_F(PageScriptTest, TheCallersTextIsSplitInPlace) {
  char args[] = "7:12:30";
  ASSERT_TRUE(script.CallScriptFunction("ClientCallJs", nullptr, args));
  EXPECT_EQ(std::string(args, sizeof(args) - 1), std::string("7\0"
                                                             "12\0"
                                                             "30",
                                                             7));
}

TEST_F(PageScriptTest, RefusedCallsReturnFalseAndLeaveTheTextAlone) {
  struct Case {
    const char* name;
    const char* args;
    const char* lastLine;  // null: the page logged no call
  };
  const Case cases[] = {
      {"Nope", "5", "script-missing top http://game.test/ Nope"},
      {"ClientCallJs", "1:2:3:4:5:6:7:8:9", nullptr},                  // more than eight arguments
      {"Broken", "5", "script top http://game.test/ Broken(\"5\")"}};  // the function throws
  for (const Case& c : cases) {
    const size_t linesBefore = files.Lines().size();
    std::string args = c.args;
    EXPECT_FALSE(script.CallScriptFunction(c.name, nullptr, args.data())) << c.name;
    if (c.lastLine) {
      EXPECT_EQ(LastLine(), c.lastLine);
    } else {
      EXPECT_EQ(files.Lines().size(), linesBefore) << "the page was called";
    }
    if (std::string(c.name) != "Broken") {
      EXPECT_EQ(args, c.args) << "text changed";
    }
  }
}

TEST_F(PageScriptTest, ResultIsCopiedOnlyWhenAskedFor) {
  VARIANT result;
  VariantInit(&result);
  char args[] = "";
  ASSERT_TRUE(script.CallScriptFunction("Answer", &result, args));
  ASSERT_EQ(V_VT(&result), VT_BSTR);
  EXPECT_STREQ(V_BSTR(&result), L"42");
  VariantClear(&result);
  EXPECT_TRUE(script.CallScriptFunction("Answer", nullptr, args));
}

TEST_F(PageScriptTest, BindingFollowsTheLastDocumentThatWasOne) {
  ComPtr<IDispatch> dispatch;
  EXPECT_FALSE(script.AttachDocument(nullptr));
  EXPECT_TRUE(script.GetScriptDispatch(&dispatch)) << "null must keep the earlier binding";

  RecordingExternal notADocument;
  EXPECT_FALSE(script.AttachDocument(&notADocument));
  EXPECT_FALSE(script.GetScriptDispatch(&dispatch));
  char args[] = "5";
  EXPECT_FALSE(script.CallScriptFunction("ClientCallJs", nullptr, args));
  EXPECT_STREQ(args, "5");

  CPageScript unbound;
  EXPECT_FALSE(unbound.GetScriptDispatch(&dispatch));
  EXPECT_FALSE(unbound.CallScriptFunction("ClientCallJs", nullptr, args));
}

// The argument strings are freed when each call ends: thousands of calls
// with long arguments leave the heap as it was.
TEST_F(PageScriptTest, CallsLeaveNoArgumentStringsBehind) {
  const std::string argument(200, 'x');
  const auto call = [&] {
    std::string args = "1:" + argument + ":" + argument;
    return script.CallScriptFunction("ClientCallJs", nullptr, args.data());
  };
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(call());
  const size_t before = MeasureResources().heapBytes;
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(call());
  const size_t after = MeasureResources().heapBytes;
  // Less than a byte per call: leaked strings would come to 2000 x 2 x 400
  // bytes and more.
  EXPECT_LT(static_cast<long long>(after) - static_cast<long long>(before), 2000)
      << "before " << before << ", after " << after;
}

}  // namespace
