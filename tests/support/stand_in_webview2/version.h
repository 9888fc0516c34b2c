// The version the stand-in runtime reports: its file's version resource
// (which the loader reads from the folder before it loads the DLL) and
// get_BrowserVersionString. Shared by the resource script and the code.
#pragma once

#define STAND_IN_WEBVIEW2_VERSION_NUMBERS 138, 0, 3351, 0
#define STAND_IN_WEBVIEW2_VERSION_TEXT "138.0.3351.0"
