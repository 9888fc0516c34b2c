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
// UserInputWindow() names its window.
void HandleQueuedMessage(MSG* msg);
// The window of the key or mouse-button message whose handling the thread is
// in: what the player did, as opposed to a page's script or timer. Null
// outside one, and inside any other message a nested loop took meanwhile
// (a timer while a menu or dialog opened by a click is up is no click).
HWND UserInputWindow();

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();
