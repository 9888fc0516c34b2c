/*
 * Checks how the engine for web pages is chosen: the setting's text is parsed, the setting says
 * whether WebView2 is tried at all, and setting and outcome together give the engine and perhaps a
 * message. Each step is a function that takes plain values, so the tables need no browser or
 * installed runtime.
 */
#include "browser/engine_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseEngineSetting, TheThreeWordsInAnyCaseAndNothingElse) {
  struct Case {
    const char* text;
    bool ok;
    EngineSetting setting;
  };
  // Blanks around a word are dropped, the carriage return in "System\r" included, and text with
  // nothing else in it means Auto. The whole word must match: "webview" and "webview2x" both fail.
  // Rejected rows name Auto because EngineSettingOf is held to the same column.
  const Case cases[] = {
      {"", true, EngineSetting::Auto},
      {" \t", true, EngineSetting::Auto},
      {"auto", true, EngineSetting::Auto},
      {"AUTO", true, EngineSetting::Auto},
      {"webview2", true, EngineSetting::WebView2},
      {" WebView2 ", true, EngineSetting::WebView2},
      {"system", true, EngineSetting::System},
      {"System\r", true, EngineSetting::System},
      {"webview", false, EngineSetting::Auto},
      {"webview2x", false, EngineSetting::Auto},
      {"edge", false, EngineSetting::Auto},
      {"mshtml", false, EngineSetting::Auto},
      {"system auto", false, EngineSetting::Auto},
      {"1", false, EngineSetting::Auto},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Starting from System shows that the Auto and WebView2 rows really store a result.
    EngineSetting parsed = EngineSetting::System;
    EXPECT_EQ(ParseEngineSetting(c.text, parsed), c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed, c.setting);
    }
    // What the launcher goes by: an unreadable value is auto.
    EXPECT_EQ(EngineSettingOf(c.text), c.setting);
  }
}

TEST(DecideEngine, WebView2OnlyWhenEveryStepSucceededAndTheSettingAllowsIt) {
  using O = WebView2Outcome;
  using S = EngineSetting;
  struct Case {
    S setting;
    O outcome;
    PageEngine engine;
    const char* messageNames;  // a word the player's message must hold; null: no message
  };
  // Auto falls back to the system control without a word whatever failed. When WebView2 was asked
  // for by name, the same failures give no engine, and a message that says what is lacking.
  const Case cases[] = {
      {S::Auto, O::Ready, PageEngine::WebView2, nullptr},
      {S::Auto, O::OldWindows, PageEngine::SystemControl, nullptr},
      {S::Auto, O::NoLoader, PageEngine::SystemControl, nullptr},
      {S::Auto, O::NoRuntime, PageEngine::SystemControl, nullptr},
      {S::Auto, O::NoEnvironment, PageEngine::SystemControl, nullptr},
      {S::WebView2, O::Ready, PageEngine::WebView2, nullptr},
      {S::WebView2, O::OldWindows, PageEngine::None, u8"Windows 10"},
      {S::WebView2, O::NoLoader, PageEngine::None, u8"WebView2Loader.dll"},
      {S::WebView2, O::NoRuntime, PageEngine::None, u8"Microsoft Edge WebView2 Runtime"},
      {S::WebView2, O::NoEnvironment, PageEngine::None, u8"Microsoft Edge WebView2 Runtime"},
      // system never uses WebView2, even where it would work.
      {S::System, O::Ready, PageEngine::SystemControl, nullptr},
      {S::System, O::NoRuntime, PageEngine::SystemControl, nullptr},
  };
  for (const Case& c : cases) {
    // The trace is one number, the setting's enumerator times ten plus the outcome's, which
    // identifies the failing row.
    SCOPED_TRACE(static_cast<int>(c.setting) * 10 + static_cast<int>(c.outcome));
    const EngineDecision d = DecideEngine(c.setting, c.outcome);
    EXPECT_EQ(d.engine, c.engine);
    if (c.messageNames == nullptr) {
      EXPECT_EQ(d.message, nullptr);
    } else {
      // This has to stop the test, since building a std::string from a null pointer is undefined.
      ASSERT_NE(d.message, nullptr);
      // Only the key term is searched for, so the rest of the message can be reworded freely.
      EXPECT_NE(std::string(d.message).find(c.messageNames), std::string::npos) << d.message;
    }
  }
}

// Auto has to try as well, because its choice depends on the outcome.
TEST(TriesWebView2, OnlySystemLeavesItUntouched) {
  EXPECT_TRUE(TriesWebView2(EngineSetting::Auto));
  EXPECT_TRUE(TriesWebView2(EngineSetting::WebView2));
  EXPECT_FALSE(TriesWebView2(EngineSetting::System));
}

}  // namespace
