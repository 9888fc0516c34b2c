// How a queued message reaches its window: first the PreTranslateMessage
// filters of the target window and of its parents and owners, outward; then
// translation and dispatch. Both the application's loop and the modal loop
// of dialogs use it.
#pragma once

#include <windows.h>

// Offers msg to PreTranslateMessage of the object of msg->hwnd, then of each
// parent (for child windows) or owner (for top-level windows) outward,
// skipping windows without an object. Returns true as soon as one consumes
// it (the message must then not be dispatched).
bool RoutePreTranslateMessage(MSG* msg);

// One queued message the loops took: routed (above), then translated and
// dispatched. While a key or mouse-button message is being handled so (the
// browser control follows a clicked link inside that handling),
// HandlingUserInput() is true.
void HandleQueuedMessage(MSG* msg);
// Whether the thread is inside HandleQueuedMessage of a key or mouse-button
// message: what the player did, as opposed to a page's script or timer.
bool HandlingUserInput();

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();
