// LoginPageArea: one page area of the login window, in the run's engine.
//
// The system control is a child of the controls layer, as it has always
// been. WebView2 draws nothing inside a layered window, and the controls
// layer is one (colour-keyed): its page sits in a popup of its own, not
// layered, owned by the controls layer and kept over the area's rectangle
// (Follow, on every move of the pair). Owned, it hides and shows with the
// login window when minimised and goes with it.
//
// WebView2 is created asynchronously; when it fails (the host posts
// failedMessage to the controls layer) or does not answer within the time
// limit, FallBack puts the system control in its place on the last address
// asked for.
#pragma once

#include <windows.h>

#include <memory>

#include "browser/page_host.h"
#include "platform/unique_win.h"

class MshtmlPageHost;
class WebView2PageHost;
class Window;
struct WebView2Prospect;

class LoginPageArea final : public PageHost {
 public:
  LoginPageArea() noexcept;
  ~LoginPageArea() override;
  LoginPageArea(const LoginPageArea&) = delete;
  LoginPageArea& operator=(const LoginPageArea&) = delete;

  // Hidden, at rect (dialog's client coordinates), events to `events`
  // (which outlives the area). False when nothing could be made.
  bool CreateSystem(Window* dialog, UINT id, const RECT& rect, PageHostEvents& events);
  bool CreateWebView2(Window* dialog, UINT id, const RECT& rect, const WebView2Prospect& prospect,
                      UINT failedMessage, PageHostEvents& events);
  // True while WebView2 is still being created.
  bool Pending() const;
  // The system control instead of a WebView2 not ready: false when it
  // cannot be made either.
  bool FallBack();
  // The popup back over the area after the controls layer moved.
  void Follow();
  // No event reaches the listener any more; the windows go.
  void Close();

  void Navigate(const GbkText& url) override;
  std::u16string TopUrl() override;
  void Place(const PageArea& area) override;
  void Show(bool shown) override;
  void RedrawNow() override;
  bool CallFunction(const char* name, const std::vector<GbkText>& args) override;
  void ClearBrowsingData() override;

 private:
  Window* m_dialog = nullptr;
  UINT m_id = 0;
  RECT m_rect{};
  PageHostEvents* m_events = nullptr;
  unique_hwnd m_popup;  // WebView2's window; the host's placeholder is its child
  std::unique_ptr<WebView2PageHost> m_webview;
  std::unique_ptr<MshtmlPageHost> m_system;
  PageHost* m_engine = nullptr;
  GbkText m_lastUrl;
  bool m_shown = false;
};
