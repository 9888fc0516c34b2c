// The outcomes of one update run, posted to the login controls' window with
// wParam = the checker's address and lParam = 0. Exactly one is posted per
// run, except when the swap ends the process. They lie between WM_USER and
// WM_APP; nobody handles them, so their numbers are all that matters and the
// portable core can name them without <windows.h>.
#pragma once

constexpr unsigned int WM_UPDATE_NOT_NEWER = 0;  // WM_NULL: nothing changed
constexpr unsigned int WM_UPDATE_VERSION_FETCH_FAILED = 10009;
constexpr unsigned int WM_UPDATE_VERSION_READ_FAILED = 10010;
constexpr unsigned int WM_UPDATE_EXE_FETCH_FAILED = 10011;
// The executable downloaded but its signature is missing, does not download,
// does not verify, or no updateKey is configured. The downloads are deleted.
constexpr unsigned int WM_UPDATE_SIGNATURE_FAILED = 10012;
constexpr unsigned int WM_UPDATE_SCRIPT_FAILED = 10013;
