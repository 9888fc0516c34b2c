// Dialog templates of the window framework tests (test_dialogs.rc).
#pragma once

#define IDD_TEST_BASIC 100     // modal shape: hidden until shown
#define IDD_TEST_MODELESS 101  // WS_VISIBLE: shown by the dialog manager

#define IDC_TEST_EDIT 1001   // first tab stop
#define IDC_TEST_OTHER 1002  // a plain push button
