// The web half of the Linux client: everything that needs WebKitGTK (the web
// contexts, the login pages' views, the game window with its bridge).
//
// Loading WebKitGTK and the libraries it pulls in costs the launcher more
// than starting GTK itself, so the launcher executable links GTK alone and
// shows the login window's skin first. The web half is a shared module that
// the executable carries inside itself (written out beside the bridge's
// module, browser/web_files_gtk.h) and loads with dlopen when the
// first page is needed. The module takes what it uses of the rest of the
// client (the portable core, the GTK layer, the skin's widgets) from the
// executable, which exports it: one copy of each, and one registration of
// each GTK type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "login/login_pages_gtk.h"

class LauncherConfig;

class WebModule : public LoginPages {
 public:
  // dataName: the folder name of this client's web data; bridgeDirectory:
  // where the bridge's module lies ("" : game pages get no bridge).
  virtual void Init(const std::string& dataName, const std::string& bridgeDirectory) = 0;
  // The game window on url until it closes; true when its page asked for a
  // restart.
  virtual bool RunGameWindow(const LauncherConfig& config, const std::string& url) = 0;
  // The update check (update/update_checker_webkit.h), once, while the login
  // window is up: onReady runs on the main loop when a verified update waits
  // for the end of the process. The check's downloads need libsoup, which
  // lives in this half.
  virtual void StartUpdateCheck(const LauncherConfig& config, std::function<void()> onReady) = 0;
  // The update's part in the end of the process, once no window is open
  // (FinishUpdate): true when the new build is installed and starts once
  // this process has ended.
  virtual bool FinishUpdate(uint32_t waitMs) = 0;
  // The update's part in an end the player did not choose (a termination
  // signal): the check stops and what it downloaded is removed, a verified
  // build waiting for its swap included; nothing is installed.
  virtual void AbandonUpdate(uint32_t waitMs) = 0;
  // Lets go of the web contexts (before the bridge's files are removed).
  virtual void Shutdown() = 0;

 protected:
  ~WebModule() = default;
};

// The module's entry point, found by name.
extern "C" WebModule* launcher_web_module();
constexpr char kWebModuleEntry[] = "launcher_web_module";
