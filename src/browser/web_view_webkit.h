// The Linux client's web views (WebKitGTK): the two web contexts they live
// in, and what every view of ours gets.
//
// Two contexts share one website data manager: the login window's, whose
// pages get nothing from the client, and the game window's, whose web
// processes load the script bridge (web_extension_webprocess.cpp). Sharing the data
// manager gives both windows the same cookies, cache and storage, as the
// Windows client's browser controls share the system's: a session the login
// page starts is there for the game page. Cookies are kept on disk (under
// the user's data folder, one folder per branded executable name), as the
// system browser control keeps them on Windows.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

class WebEnvironment {
 public:
  WebEnvironment() = default;
  ~WebEnvironment();
  WebEnvironment(const WebEnvironment&) = delete;
  WebEnvironment& operator=(const WebEnvironment&) = delete;

  // name: the folder name of this client's data; extensionDirectory: where
  // the bridge module lies (empty: the game pages get no bridge).
  void Init(const std::string& name, const std::string& extensionDirectory);

  WebKitWebContext* LoginContext() const { return m_login; }
  WebKitWebContext* GameContext() const { return m_game; }

 private:
  WebKitWebsiteDataManager* m_data = nullptr;
  WebKitWebContext* m_login = nullptr;
  WebKitWebContext* m_game = nullptr;
};

// An address a view's owner takes from a navigation itself: true lets the
// navigation on to the owner's own decide-policy handler (connected after
// the view's), past the view's scheme rule. Called on the main loop; must not
// throw.
using CallerTakes = bool (*)(const char* uri, gpointer data);

// A new web view in context, as both windows want theirs: no context menu,
// no scroll bars (the Windows client asks its documents for none), new
// windows a page opens go to the desktop's browser after a click instead,
// navigations to schemes that are no pages go to the desktop after a click
// or nowhere (link_kind.h), and script dialogs carry the window's caption
// (script_dialog_webkit.h). takes (may be null) and its data: the owner's
// exception to the scheme rule; data must outlive the view. The caller owns
// the floating reference (put it into a container).
GtkWidget* CreateWebView(WebKitWebContext* context, CallerTakes takes = nullptr, gpointer data = nullptr);

// Calls the global function `name` of the view's top document with string
// arguments; the outcome is ignored (a page without the function, or one
// that throws, changes nothing).
void CallPageFunction(WebKitWebView* view, const std::string& name, const std::vector<std::string>& utf8Args);
