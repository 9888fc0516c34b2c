// The two shared modules the Linux launcher carries inside itself, written
// out at start-up:
//
//   - the web half of the client (app/web_module_webkit.h), which the launcher
//     loads with dlopen once the first page is needed, from an anonymous
//     memory file (memfd) where the kernel has them, so that a temporary
//     folder mounted without execution does not stop it;
//   - the script bridge (web_extension_webprocess.cpp), which WebKit's web
//     processes load from a directory of extensions.
//
// Both are built with the launcher and embedded in its executable
// (web_blobs_gtk.S), so the operator still ships one file - the branded
// executable with its skin appended - and neither module can be out of step
// with the executable that speaks to it (a module installed beside it could
// be, after an update that swaps only the executable).
//
// Files go into a fresh private directory made with mkdtemp (mode 0700)
// under $XDG_RUNTIME_DIR, which belongs to the user alone, or under the
// system's temporary folder when that is not set: no other user can replace
// a module between our write and its load. The bridge lies in a folder of its
// own, so that WebKit finds nothing else there. Web processes start for new
// pages while the launcher runs (a cross-site navigation may start one), so
// the files stay until exit rather than being removed after the first load.
#pragma once

#include <string>

class WebFiles {
 public:
  WebFiles() = default;
  ~WebFiles();
  WebFiles(const WebFiles&) = delete;
  WebFiles& operator=(const WebFiles&) = delete;

  // Makes the directory and writes the bridge; false (and nothing left
  // behind) when the directory cannot be made. A bridge that cannot be
  // written leaves BridgeDirectory() empty: the game pages then run without
  // it.
  bool Create();
  const std::string& BridgeDirectory() const { return m_bridgeDir; }
  // Loads the web half (RTLD_NOW: a module that does not fit this
  // executable is refused here, not at its first call): from memory, else
  // from a file in the directory. Null, with dlerror's text in *why, when
  // neither works.
  void* OpenModule(std::string* why);
  // Removes the files and the directories (also done by the destructor).
  void Remove();

 private:
  std::string m_dir;
  std::string m_module;
  std::string m_bridgeDir;
  std::string m_bridge;
};
