// WebView2.h includes <EventToken.h> (Windows SDK spelling); mingw-w64 ships
// the same declarations as lower-case eventtoken.h.
#pragma once
#include <eventtoken.h>
