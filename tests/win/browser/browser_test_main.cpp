// The browser tests run on the stand-in browser control: it is registered
// here, before the first test, so that a fresh prefix works too.
#include <gtest/gtest.h>

#include <cstdio>

#include "browser_test_support.h"
#include "platform/scoped_startup_win.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ScopedOle ole;
  if (!ole.ok()) {
    std::fprintf(stderr, "OleInitialize failed\n");
    return 1;
  }
  std::wstring error;
  if (!RegisterStandInBrowser(&error)) {
    std::fprintf(stderr, "cannot register the stand-in browser control: %ls\n", error.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
