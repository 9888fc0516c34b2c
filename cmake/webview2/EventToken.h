// WebView2.h includes "EventToken.h"; mingw-w64 ships the same declarations
// (EventRegistrationToken) as lower-case eventtoken.h.
#pragma once
#include <eventtoken.h>
