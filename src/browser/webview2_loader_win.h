// Microsoft's WebView2 loader (WebView2Loader.dll of this build's
// architecture), which launcher.exe carries gzip-compressed as a resource so
// that the operator still ships one file. On first use it is written into
// this executable's own folder under %LOCALAPPDATA% (where the update log and
// the pages' user-data folder also live) and loaded from there by full path.
//
// Why not beside the executable or by name: players start the launcher from
// download folders that any program writes to, and a DLL found through the
// current directory or PATH would be whoever put it there. The copy on disk
// is trusted only when its SHA-256 is the one this build was made with,
// checked before every load while the file is held open against writers;
// a copy that differs is replaced, never loaded.
//
// Only on Windows 10 and later: the loader delay-imports a Windows 8
// function and its header says 10.0 (design notes, "WebView2").
#pragma once

#include <windows.h>

#include <string>

// Windows 10 or later as the kernel reports it (RtlGetVersion, looked up at
// run time: GetVersionEx answers whatever the manifest declares).
bool IsWindows10OrLater();

// %LOCALAPPDATA%\launcher\<executable name without .exe>, created when
// missing; empty when it cannot be named or made.
std::wstring LauncherDataFolder();

// The loader module, written into `folder` when the copy there is missing
// or not the carried bytes, then loaded; null when it cannot be (no
// resource, the folder not writable, a copy that cannot be replaced, the
// load refused). The module is never freed: WebView2's objects live until
// the process ends.
HMODULE LoadWebView2Loader(const std::wstring& folder);

// The loader's file name inside its folder.
constexpr wchar_t kWebView2LoaderFileName[] = L"WebView2Loader.dll";
