// Message boxes for the two kinds of text the launcher shows: its own texts,
// written in the sources as UTF-8 (shown through MessageBoxW so they read
// right whatever the system code page), and configuration texts, which are
// bytes in the system code page (shown through MessageBoxA unchanged).
#pragma once

#include <windows.h>

// A null caption gives the system's default caption. Returns the button id
// (IDOK, IDCANCEL, ...) or 0 when the box could not be shown.
int ShowMessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type);
int ShowMessageBoxAnsi(HWND owner, const char* text, const char* caption, UINT type);
