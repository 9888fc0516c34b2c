// How the login window gets its pages without WebKit: the launcher shows the
// window from GTK alone and loads the web half of the client once the window
// is on screen (app/web_module_webkit.h); the html areas are made through this
// interface then.
#pragma once

#include <gtk/gtk.h>

#include <string>

// What a login page tells its window, on the main loop.
class LoginPageEvents {
 public:
  // A navigation of the page or of one of its frames to `uri`, as WebKit
  // reports it (scheme lowercased), before it starts. starterUri: the
  // document that started it, as the engine wrote it into the request's
  // Referer (null without one: the engine sends none from an https page to
  // another scheme, nor from a page that asks for none). WebKit does not say
  // here whether the page or a frame navigates. True: the navigation is
  // stopped. Must not throw.
  virtual bool OnNavigation(const char* uri, const char* starterUri) = 0;
  // `uri` is the hand-off marker's (the window reads it, whatever it then
  // decides): the views' rule for schemes that are no pages leaves it to the
  // window. Must not throw.
  virtual bool IsHandOff(const char* uri) = 0;
  // The page's own (top) document starts loading `uri`, or its load was
  // redirected there. True: the load is stopped. Must not throw.
  virtual bool OnPageLoadStarted(const char* uri) = 0;
  // The page's first document has been loaded.
  virtual void OnLoadFinished() = 0;

 protected:
  ~LoginPageEvents() = default;
};

class LoginPages {
 public:
  // A new view of a login page loading utf8Url, as floating reference (put
  // it into a container). events (may be null) hears of its navigations and
  // its load.
  virtual GtkWidget* CreateLoginPage(const std::string& utf8Url, LoginPageEvents* events) = 0;

 protected:
  ~LoginPages() = default;
};
