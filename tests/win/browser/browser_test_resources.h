// Dialog template of the browser tests (browser_test_dialogs.rc).
#pragma once

#define IDD_BROWSER_HOST 200  // modeless, visible: the browsers' parent
