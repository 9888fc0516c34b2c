// The outcomes of one update run, posted to the login controls' window with
// wParam = the checker's address and lParam = 0. Exactly one is posted per
// run, except when the application stopped the run at its end (then none).
// They lie between WM_USER and WM_APP; only WM_UPDATE_READY is handled (it
// closes the login window), so their numbers are all that matters and the
// portable core can name them without <windows.h>.
#pragma once

constexpr unsigned int WM_UPDATE_NOT_NEWER = 0;  // WM_NULL: nothing changed
constexpr unsigned int WM_UPDATE_VERSION_FETCH_FAILED = 10009;
constexpr unsigned int WM_UPDATE_VERSION_READ_FAILED = 10010;
constexpr unsigned int WM_UPDATE_EXE_FETCH_FAILED = 10011;
// The executable downloaded but its signature is missing, does not download,
// does not verify, or no updateKey is configured; or it verifies but the
// build's own version is not newer than ours and equal to the announced one,
// or cannot be read. The downloads are deleted.
constexpr unsigned int WM_UPDATE_SIGNATURE_FAILED = 10012;
// The swap script could not be written (the download stays), or could not
// name the files in the command interpreter's code page (the download is
// deleted).
constexpr unsigned int WM_UPDATE_SCRIPT_FAILED = 10013;
// A verified download waits with its written script; the swap starts when
// the application ends (update_checker_win.h).
constexpr unsigned int WM_UPDATE_READY = 10014;
