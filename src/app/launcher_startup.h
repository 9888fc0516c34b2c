// The life of the client's process, once for both platforms, over what each
// platform gives it (StartupIo, the way the update check runs over UpdateIo):
//
//   1. the process is prepared for windows; a failure ends it before any
//      file is touched;
//   2. the leftovers of a self-update are removed;
//   3. the self-archive, config/cg.txt and config/main1.png are read, each
//      failure ending start-up (each step reports its own, but for
//      linkCount below 1, which ends it without a word);
//   4. the desktop shortcut (Windows) or desktop entries (Linux) are made
//      when missing; their outcome never stops start-up;
//   5. a firstUrl of more than 2 bytes opens the game window on it at once;
//      otherwise the login window runs (it starts the update check), then
//      the game window on the URL its page handed over, if any;
//   6. once no window is open, a verified update replaces this build (its
//      new build starts once this process has ended) and takes the place of
//      a restart the game page asked for: a second start of the old build
//      would race the new one. Without an update the restart starts this
//      build again, once, after the game window's loop has ended.
#pragma once

#include <string>

struct GlobalSettings;

class StartupIo {
 public:
  // Everything the windows need of the process (Windows: common controls,
  // sockets, OLE, GDI+; Linux: the display and GTK). False: start-up ends
  // here, the failure shown.
  virtual bool PrepareProcess() = 0;
  virtual void RemoveUpdateLeftovers() = 0;
  // Each false ends start-up; each reports its own failure.
  virtual bool OpenArchive() = 0;
  virtual bool LoadConfig() = 0;  // config/cg.txt read and parsed
  virtual bool LoadLoginPicture() = 0;
  // The settings LoadConfig read.
  virtual const GlobalSettings& Settings() const = 0;
  // The desktop shortcut or entries, when missing.
  virtual void MakeShortcut() = 0;
  // Whatever must stand before the first window is made (Windows: the
  // browser control's feature settings, read when a control is created).
  virtual void PrepareWindows() = 0;
  // The login window, with its update check, until it closes: the game URL
  // its page handed over, or "".
  virtual std::string RunLoginWindow() = 0;
  // The game window on url until it closes: true when its page asked for a
  // restart.
  virtual bool RunGameWindow(const std::string& url) = 0;
  // The update check's part of the end, once no window is open: true when
  // a verified update is installed and its build starts once this process
  // has ended.
  virtual bool FinishUpdate() = 0;
  // A new instance of this build.
  virtual void StartNewInstance() = 0;

 protected:
  ~StartupIo() = default;
};

enum class StartupEnd {
  Unprepared,  // step 1 failed
  Failed,      // a step of 3 failed
  Ended,       // the windows closed; nothing follows
  Restarted,   // a new instance of this build was started
  Updated,     // the new build starts once this process has ended
};

StartupEnd RunStartup(StartupIo& io);
