// The run's page engine on Windows (engine_choice.h): the steps up to a
// runtime found are taken here, once per run, the first time a page area
// asks; the WebView2 page host takes the last (environment and controller
// within the time limit) and falls back itself when it fails.
#pragma once

#include <windows.h>

#include <string>

#include "browser/engine_choice.h"

struct WebView2Prospect {
  // The first of steps 1-3 that failed; Ready when a runtime was found.
  WebView2Outcome outcome = WebView2Outcome::OldWindows;
  HMODULE loader = nullptr;  // loaded when the outcome is NoRuntime or Ready
  std::wstring dataFolder;   // LauncherDataFolder(); the user-data folder goes inside
};

// Steps 1-3 for `setting` (nothing at all for System). Once per run: later
// calls answer the first call's result, whatever setting they pass.
const WebView2Prospect& FindWebView2(EngineSetting setting);

// The decision for the run's page areas as far as the steps taken so far
// allow (Ready reaches the host's own step); with None, `owner` shows the
// player the reason first. Once per run, like FindWebView2.
PageEngine ChoosePageEngine(EngineSetting setting, HWND owner);
