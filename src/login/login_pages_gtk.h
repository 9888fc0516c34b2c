// How the login window gets its pages without WebKit: the launcher shows the
// window from GTK alone and loads the web half of the client once the window
// is on screen (app/web_module_webkit.h); the html areas are made through this
// interface then, each a page host of the web half's engine.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "browser/page_host.h"

class LoginPages {
 public:
  // A new page host of the login pages' context, its view put into layer
  // (a PlacedLayout) at area, hidden and still empty; its events go to
  // events, which must outlive it. The view goes with the layer.
  virtual std::unique_ptr<PageHost> CreateLoginPage(GtkWidget* layer, const PageArea& area,
                                                    PageHostEvents& events) = 0;

 protected:
  ~LoginPages() = default;
};
