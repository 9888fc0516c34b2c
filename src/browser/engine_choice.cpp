#include "browser/engine_choice.h"

namespace {

bool SameAsciiWord(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::string_view();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The player's words when the operator asked for WebView2 and it cannot be
// had: what is missing and what to install, never an error code.
const char* MessageFor(WebView2Outcome outcome) {
  switch (outcome) {
    case WebView2Outcome::OldWindows:
      return u8"本游戏使用 Microsoft Edge WebView2 显示网页,需要 Windows 10 或更高版本,程序无法运行。";
    case WebView2Outcome::NoLoader:
      return u8"无法加载 Microsoft Edge WebView2 组件 (WebView2Loader.dll),程序无法运行。"
             u8"请确认本机用户的 AppData\\Local 文件夹可以写入后重新启动游戏。";
    case WebView2Outcome::NoRuntime:
      return u8"本游戏需要 Microsoft Edge WebView2 运行时 (Microsoft Edge WebView2 Runtime),本机尚未安装。"
             u8"请从微软官方网站下载安装后重新启动游戏。";
    case WebView2Outcome::NoEnvironment:
      return u8"Microsoft Edge WebView2 运行时无法启动,程序无法运行。"
             u8"请重新安装 Microsoft Edge WebView2 运行时 (Microsoft Edge WebView2 Runtime) 后重新启动游戏。";
    case WebView2Outcome::Ready:
      break;
  }
  return nullptr;
}

}  // namespace

bool ParseEngineSetting(std::string_view text, EngineSetting& out) {
  const std::string_view word = Trimmed(text);
  if (word.empty() || SameAsciiWord(word, "auto")) {
    out = EngineSetting::Auto;
  } else if (SameAsciiWord(word, "webview2")) {
    out = EngineSetting::WebView2;
  } else if (SameAsciiWord(word, "system")) {
    out = EngineSetting::System;
  } else {
    return false;
  }
  return true;
}

EngineSetting EngineSettingOf(std::string_view text) {
  EngineSetting setting = EngineSetting::Auto;
  return ParseEngineSetting(text, setting) ? setting : EngineSetting::Auto;
}

bool TriesWebView2(EngineSetting setting) { return setting != EngineSetting::System; }

EngineDecision DecideEngine(EngineSetting setting, WebView2Outcome outcome) {
  EngineDecision decision;
  if (setting == EngineSetting::System) return decision;
  if (outcome == WebView2Outcome::Ready) {
    decision.engine = PageEngine::WebView2;
  } else if (setting == EngineSetting::WebView2) {
    decision.engine = PageEngine::None;
    decision.message = MessageFor(outcome);
  }
  return decision;
}
