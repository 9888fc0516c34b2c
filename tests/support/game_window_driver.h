// Drives a packed launcher's game window from outside: packs the sample
// skin with a firstUrl, registers the stand-in browser control and points it
// at a scenario and a log, then finds the game window of the process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "process_driver.h"

// Writes HKCR\CLSID\{CLSID_WebBrowser}\InprocServer32 for `dll` (Windows path).
bool RegisterStandInBrowserDll(const std::wstring& dll);

// The sample skin's cg.txt (GBK bytes) with each `key=` line of [global]
// named in `globals` replaced (or added) by `key=value`.
std::string SampleConfigWith(const std::string& sampleDir,
                             const std::vector<std::pair<std::string, std::string>>& globals);

// `text` as a quoted string of a stand-in browser scenario (README.md
// there), e.g. a Windows path for loads-when.
std::string ScenarioString(const std::string& text);

// The visible game window (dialog with the browser child 170) of `pid`.
HWND FindGameWindow(DWORD pid, DWORD timeoutMs);

// Processes other than `except` whose executable is `exePath` (UTF-8).
std::vector<DWORD> ProcessesRunning(const std::string& exePath, DWORD except);
void KillProcess(DWORD pid);

// The whole text of a file, "" when missing.
std::string ReadText(const std::string& path);

struct GuiCounts {
  DWORD gdi = 0;
  DWORD user = 0;
  bool fromSystem = false;  // GetGuiResources; else the handle table and windows
};
// The GDI and USER object counts of a process as GetGuiResources gives them;
// where it answers 0 for both (Wine), the GDI objects in the process's GDI
// handle table and, standing in for USER objects, its windows.
bool GuiObjectCountsOrTableCounts(DWORD pid, GuiCounts* counts);
