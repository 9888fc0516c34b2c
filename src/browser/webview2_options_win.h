// The environment's options object (ICoreWebView2EnvironmentOptions),
// written here because the SDK's own (WebView2EnvironmentOptions.h) needs
// WRL, which mingw lacks. It asks for nothing beyond the defaults except
// the runtime version this build was compiled against, as the SDK's does.
#pragma once

#include "WebView2.h"

// A new options object with one reference, the caller's; null without memory.
ICoreWebView2EnvironmentOptions* MakeWebView2Options();
