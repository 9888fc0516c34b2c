// Which engine shows a run's pages on Windows: Microsoft's WebView2 where it
// can be had, the system's web browser control where not. The rule is data
// in, data out; the Win32 side (webview2_engine_win.h) finds out the facts
// one step at a time and asks DecideEngine with the first step that failed.
//
// The steps, in the order they are tried (a step is tried only when every
// one before it succeeded, so a Windows 7 machine never writes or loads the
// loader, whose delay imports need Windows 8):
//   1. Windows is 10 or later;
//   2. the loader this executable carries is written, its hash is right,
//      and it loads;
//   3. the loader finds a runtime;
//   4. the environment and the page's controller are created within the
//      time limit.
// One decision per run: every page area of the run uses the same engine.
#pragma once

#include <string_view>

// [global] engine.
enum class EngineSetting {
  Auto,      // WebView2 when every step succeeds, else the system control
  WebView2,  // the same, but without WebView2 the player is told why
  System,    // the system control always; nothing of WebView2 is touched
};

// "auto", "webview2" or "system" in any ASCII case, blanks around them
// ignored; an empty value is auto. False for anything else: the launcher
// then goes by auto (launcher-pack check reports the value as an error).
bool ParseEngineSetting(std::string_view text, EngineSetting& out);
EngineSetting EngineSettingOf(std::string_view text);

// The first step that failed, or Ready when none did.
enum class WebView2Outcome { OldWindows, NoLoader, NoRuntime, NoEnvironment, Ready };

enum class PageEngine {
  WebView2,
  SystemControl,
  None,  // no page at all: the player is shown `message` and the run ends
};

struct EngineDecision {
  PageEngine engine = PageEngine::SystemControl;
  const char* message = nullptr;  // UTF-8, for the player; only with None
};

// False for System: the run asks nothing of WebView2.
bool TriesWebView2(EngineSetting setting);
EngineDecision DecideEngine(EngineSetting setting, WebView2Outcome outcome);
