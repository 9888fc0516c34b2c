// The controller of one web view: a child window of the host's window that
// stands for the runtime's (class "StandInWebView2", not layered; it paints
// "Stand-in WebView2" and the page's URL on the background colour), its
// bounds, visibility, focus and the keys pressed while it has the focus
// (AcceleratorKeyPressed).
#pragma once

#include <memory>
#include <string>

#include "common.h"
#include "scenario.h"
#include "webview.h"

namespace stand_in_webview2 {

class Controller : public Object<ICoreWebView2Controller2> {
 public:
  // Null when the window cannot be made under parent.
  static Controller* Create(HWND parent, std::shared_ptr<const Scenario> scenario,
                            ICoreWebView2Profile* profile);
  ~Controller() override;

  static constexpr const wchar_t* kWindowClass = L"StandInWebView2";

  STDMETHODIMP get_IsVisible(BOOL* visible) override;
  STDMETHODIMP put_IsVisible(BOOL visible) override;
  STDMETHODIMP get_Bounds(RECT* bounds) override;
  STDMETHODIMP put_Bounds(RECT bounds) override;
  STDMETHODIMP get_ZoomFactor(double* factor) override;
  STDMETHODIMP put_ZoomFactor(double factor) override;
  STDMETHODIMP MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  STDMETHODIMP add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                         EventRegistrationToken* token) override;
  STDMETHODIMP remove_AcceleratorKeyPressed(EventRegistrationToken token) override;
  STDMETHODIMP get_ParentWindow(HWND* parent) override;
  STDMETHODIMP put_ParentWindow(HWND parent) override;
  STDMETHODIMP NotifyParentWindowPositionChanged() override;
  STDMETHODIMP Close() override;
  STDMETHODIMP get_CoreWebView2(ICoreWebView2** webView) override;
  STDMETHODIMP get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override;
  STDMETHODIMP put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override;
#include "controller_stubs.inc"

 private:
  Controller() = default;
  static std::wstring LogPrefix() { return L"Controller."; }
  bool Answers(REFIID riid) const override {
    return riid == IID_ICoreWebView2Controller || riid == IID_ICoreWebView2Controller2;
  }
  HRESULT Closed() const { return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); }
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  // A key message while the window has the focus: raised to the host first;
  // what it leaves unhandled reaches the page ("key … page").
  void OnKey(UINT message, WPARAM key, LPARAM lParam);

  HWND m_window = nullptr;
  HWND m_parent = nullptr;
  RECT m_bounds{};
  bool m_visible = true;
  double m_zoom = 1.0;
  COREWEBVIEW2_COLOR m_background{255, 255, 255, 255};
  Ref<WebView> m_webView;
  Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> m_acceleratorKeyPressed;
  SilentHandlers m_silent;
};

}  // namespace stand_in_webview2
