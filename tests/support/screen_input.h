// What a player sees and does, from outside the program under test: the
// screen's pixels (read from the screen DC, which under Wine with a
// compositor holds what is really shown; PrintWindow cannot reach another
// process), and input injected as the keyboard and mouse would give it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

// The screen's pixels inside rect, row by row from the top, as 0x00RRGGBB.
// False when the screen could not be read.
bool ReadScreen(const RECT& rect, std::vector<uint32_t>& pixels);

// One key with the modifiers held around it (VK_CONTROL, VK_SHIFT, VK_MENU).
struct KeyStroke {
  WORD key;
  std::vector<WORD> modifiers;
};
// Presses and releases each stroke, in order, through SendInput: the input
// goes to the foreground window's focus. False when not all was queued.
bool SendKeyStrokes(const std::vector<KeyStroke>& strokes);

// Moves the pointer to the screen point and clicks the left button there.
bool ClickAt(POINT screen);
// Presses the left button at `from`, waits until pressTaken() holds (the
// program has seen the press, e.g. its move loop holds the capture: a loop
// that starts late would take a later pointer position as its start),
// moves to `to` in steps and releases. False when the press was not taken
// within timeoutMs (the button is released all the same).
bool DragFromTo(POINT from, POINT to, const std::function<bool()>& pressTaken, DWORD timeoutMs);
// The same without waiting after the press.
bool DragFromTo(POINT from, POINT to);

// Makes hwnd the foreground window and waits until the system says so.
bool MakeForeground(HWND hwnd, DWORD timeoutMs);

// Polls done() every 20 ms until it holds or timeoutMs passes.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
