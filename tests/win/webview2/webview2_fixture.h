// The fixture of the stand-in runtime's tests: a session on the stand-in,
// the real loader, a host window, and the environment, controller and web
// view made through them as a host makes them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stand_in_webview2_session.h"
#include "webview2_client.h"

namespace webview2_test {

constexpr DWORD kTimeoutMs = 15000;

inline std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n > 0 ? static_cast<int>(wide.size()) : 0, out.data(), n,
                      nullptr, nullptr);
  return out;
}

inline std::wstring Widen(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

using EnvironmentDone =
    Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerDone =
    Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using Starting = Handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                         ICoreWebView2NavigationStartingEventArgs*>;
using Completed = Handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                          ICoreWebView2NavigationCompletedEventArgs*>;
using Message = Handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                        ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameMessage = Handler<ICoreWebView2FrameWebMessageReceivedEventHandler, ICoreWebView2Frame*,
                             ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameCreated =
    Handler<ICoreWebView2FrameCreatedEventHandler, ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs*>;

// What a page posted, as the host received it.
struct Received {
  std::string source;  // get_Source: the posting document's URL
  std::string json;
  std::string text;  // TryGetWebMessageAsString, when it succeeds
  HRESULT textResult = E_FAIL;
};

inline Received Read(ICoreWebView2WebMessageReceivedEventArgs* args) {
  Received r;
  LPWSTR text = nullptr;
  args->get_Source(&text);
  r.source = Narrow(Take(text));
  text = nullptr;
  args->get_WebMessageAsJson(&text);
  r.json = Narrow(Take(text));
  text = nullptr;
  r.textResult = args->TryGetWebMessageAsString(&text);
  r.text = Narrow(Take(text));
  return r;
}

class StandInWebView2Test : public testing::Test {
 protected:
  void TearDown() override {
    if (m_controller) m_controller->Close();
    if (m_window) DestroyWindow(m_window);
  }

  // A fresh folder of the test's own, the session, the host window and the
  // environment through the real loader.
  void Start(const std::string& scenario) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    m_dir = Narrow(temp) + "stand_in_webview2_" + std::to_string(GetCurrentProcessId()) + "_" + info->name();
    CreateDirectoryW(Widen(m_dir).c_str(), nullptr);
    m_session = std::make_unique<StandInWebView2Session>(m_dir, scenario);
    ASSERT_TRUE(m_session->Ready());
    m_loader = std::make_unique<webview2_test::Loader>(StandInWebView2Session::LoaderPath());
    ASSERT_TRUE(m_loader->Loaded()) << "cannot load " << Narrow(StandInWebView2Session::LoaderPath());
    m_window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                               0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
  }

  HRESULT CreateEnvironment(ICoreWebView2EnvironmentOptions* options, bool* completedInCall = nullptr) {
    HRESULT result = E_PENDING;
    bool called = false;
    auto* done = new EnvironmentDone(IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     [&](HRESULT hr, ICoreWebView2Environment* environment) {
                                       called = true;
                                       result = hr;
                                       if (environment) environment->AddRef();
                                       *m_environment.out() = environment;
                                       return S_OK;
                                     });
    const HRESULT hr = m_loader->CreateEnvironment(Widen(UserDataFolder()), options, done);
    done->Release();
    if (completedInCall) *completedInCall = called;
    if (FAILED(hr)) return hr;
    if (!PumpUntil([&] { return called; }, kTimeoutMs)) return E_PENDING;
    return result;
  }

  void StartWebView(const std::string& scenario) {
    ASSERT_NO_FATAL_FAILURE(Start(scenario));
    ASSERT_EQ(CreateEnvironment(nullptr), S_OK);
    HRESULT result = E_PENDING;
    auto* done = new ControllerDone(IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    [&](HRESULT hr, ICoreWebView2Controller* controller) {
                                      result = hr;
                                      if (controller) controller->AddRef();
                                      *m_controller.out() = controller;
                                      return S_OK;
                                    });
    ASSERT_EQ(m_environment->CreateCoreWebView2Controller(m_window, done), S_OK);
    done->Release();
    ASSERT_TRUE(PumpUntil([&] { return result != E_PENDING; }, kTimeoutMs));
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(m_controller->get_CoreWebView2(m_webView.out()), S_OK);
  }

  std::string UserDataFolder() const { return m_dir + "\\user data\\EBWebView"; }

  // Waits for a log line (see StandInWebView2Session::FindLine); its index.
  int WaitForLine(const std::string& line, int from = 0) {
    int index = -1;
    PumpUntil([&] { return (index = m_session->FindLine(line, from)) >= 0; }, kTimeoutMs);
    return index;
  }

  std::string Source() {
    LPWSTR text = nullptr;
    m_webView->get_Source(&text);
    return Narrow(Take(text));
  }

  std::string m_dir;
  std::unique_ptr<StandInWebView2Session> m_session;
  std::unique_ptr<webview2_test::Loader> m_loader;
  HWND m_window = nullptr;
  Com<ICoreWebView2Environment> m_environment;
  Com<ICoreWebView2Controller> m_controller;
  Com<ICoreWebView2> m_webView;
};

}  // namespace webview2_test
