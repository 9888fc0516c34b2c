// The message a game page's call of window.external.JsCallClient becomes on
// its way from the web process (web_extension_webprocess.cpp) to the game window:
// a WebKitUserMessage named kBridgeMessageName whose parameters are
// kBridgeMessageType, the calling frame's own URI as the web process knows
// it and each argument as (is it a string, its text in UTF-8). Shared by
// both sides so they cannot drift apart.
#pragma once

constexpr char kBridgeMessageName[] = "launcher.JsCallClient";
constexpr char kBridgeMessageType[] = "(sa(bs))";
