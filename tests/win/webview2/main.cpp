// The web view's objects belong to one single-threaded apartment with a
// message loop: the tests' thread is one.
//
// Started with --create-environment, the program is a host of its own:
// it makes an environment through the loader and exits with 0 once that
// completed with S_OK (the test of the session starts it so).
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstring>

#include "stand_in_webview2_session.h"
#include "webview2_client.h"

namespace {

int CreateEnvironmentAndExit() {
  webview2_test::Loader loader(StandInWebView2Session::LoaderPath());
  if (!loader.Loaded()) return 3;
  HRESULT result = E_PENDING;
  auto* done = new webview2_test::Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                          ICoreWebView2Environment*>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [&](HRESULT hr, ICoreWebView2Environment*) {
        result = hr;
        return S_OK;
      });
  const HRESULT hr = loader.CreateEnvironment(L"", nullptr, done);
  done->Release();
  if (FAILED(hr)) return 4;
  if (!webview2_test::PumpUntil([&] { return result != E_PENDING; }, 15000)) return 5;
  return result == S_OK ? 0 : 6;
}

}  // namespace

int main(int argc, char** argv) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  if (argc == 2 && std::strcmp(argv[1], "--create-environment") == 0) return CreateEnvironmentAndExit();
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
