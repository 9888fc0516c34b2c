// The page host of Microsoft's WebView2 (page_host.h): a placeholder child
// window that the engine's controller draws into once it exists.
//
// Creation is asynchronous: Create makes the child at once (it paints
// white meanwhile) and asks the loader for the environment, the environment
// for the controller; each answer comes back later through the window's
// message loop. What the controller asks for before then (the first
// address, the place) is kept and applied when the page exists. When either
// step fails, the host posts `failedMessage` to its notify window and does nothing
// more; the parent decides (the system control instead, or the player's
// message) in its own message handler, never inside the engine's callback.
//
// Lifetime: the engine's callbacks hold a small shared link to the host,
// not the host; Close (or the destructor) cuts it, so an answer that
// arrives after the host is gone finds nobody.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "browser/page_host.h"

struct WebView2Prospect;
struct WebView2Parts;

class WebView2PageHost final : public PageHost {
 public:
  WebView2PageHost() noexcept;
  ~WebView2PageHost() override;
  WebView2PageHost(const WebView2PageHost&) = delete;
  WebView2PageHost& operator=(const WebView2PageHost&) = delete;

  // The placeholder as child `id` of parent at rect; the engine from the
  // loader in `prospect` with the user-data folder inside its data folder.
  // notify hears the failure and the page's keys (the parent, or the window
  // that owns it).
  // False when the creation could not even be started (the caller falls
  // back at once; nothing has been posted).
  bool Create(HWND parent, HWND notify, UINT id, DWORD style, const RECT& rect,
              const WebView2Prospect& prospect, UINT failedMessage, PageHostEvents& events);
  // True once the controller exists and the page is shown.
  bool Ready() const;
  // No event reaches the listener any more; the engine's objects go.
  void Close();

  void Navigate(const GbkText& url) override;
  std::u16string TopUrl() override;
  void Place(const PageArea& area) override;
  void Show(bool shown) override;
  void RedrawNow() override;
  bool CallFunction(const char* name, const std::vector<GbkText>& args) override;
  // The profile's caches and cookies (the pages' own storage stays).
  void ClearBrowsingData() override;

 private:
  struct Link;
  void OnEnvironment(HRESULT hr, void* environment);
  void OnController(HRESULT hr, void* controller);
  bool Attach();
  void Fail();

  HWND m_notify = nullptr;
  HWND m_window = nullptr;  // the placeholder, destroyed with the parent or by Close
  UINT m_failedMessage = 0;
  PageHostEvents* m_events = nullptr;
  std::shared_ptr<Link> m_link;
  std::unique_ptr<WebView2Parts> m_parts;
  std::wstring m_pendingUrl;
  bool m_shown = true;
};
