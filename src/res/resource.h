// Resource numbers shared by the resource script and the code.
#pragma once

#define IDR_MAINFRAME 128           // application icon
#define IDD_LOGIN_BACKGROUND 129    // translucent login skin window
#define IDD_LOGIN_CONTROLS 102      // colour-keyed companion carrying the login controls
#define IDD_GAME 107                // game window
#define IDS_SOCKET_INIT_FAILED 103  // Windows Sockets could not be started
#define IDR_WEBVIEW2_LOADER 140     // RCDATA: the WebView2 loader, gzip-compressed
