// Loads the web half of the Linux client (web_module_webkit.h) when it is first
// needed, and lets go of it at the end.
#pragma once

#include "app/web_module_webkit.h"
#include "browser/web_files_gtk.h"

class WebModuleLoader {
 public:
  WebModuleLoader() = default;
  // Shuts the module's web contexts down and removes the written files. The
  // module itself stays loaded until the process ends: WebKit's threads may
  // still run its code.
  ~WebModuleLoader();
  WebModuleLoader(const WebModuleLoader&) = delete;
  WebModuleLoader& operator=(const WebModuleLoader&) = delete;

  // The module, written out, loaded and initialised on the first call; null
  // (said once on standard error) when that fails.
  WebModule* Get();
  // The module when it has been loaded already; null otherwise (nothing is
  // loaded here).
  WebModule* Loaded() const { return m_module; }
  // For a termination signal: the update check abandoned (WebModule::
  // AbandonUpdate) and the written files removed, with the module left as
  // it is - the process ends right after.
  void RemoveForTermination(uint32_t updateWaitMs);

 private:
  WebFiles m_files;
  WebModule* m_module = nullptr;
  bool m_tried = false;
};
