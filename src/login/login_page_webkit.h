// The login window's pages in WebKit: a web view of the login context whose
// navigations (frames included) and load go to the window's LoginPageEvents.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "login/login_pages_gtk.h"

GtkWidget* CreateLoginPageView(WebKitWebContext* context, const std::string& utf8Url,
                               LoginPageEvents* events);
