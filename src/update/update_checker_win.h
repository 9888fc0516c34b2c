// The update check: one worker thread per start of the login window asks the
// update server for its version and, when that is newer than ours, downloads
// the new executable and its signature, verifies the signature with the
// configured public key, reads the new build's own version from its appended
// cg.txt (update_rules.h: JudgeDownloadedBuild) and prepares the executable
// swap. Every outcome is one message posted to the notify window
// (update_messages.h), wParam = the checker's address, lParam = 0.
//
// The worker never ends the process. A prepared swap is "ready": the worker
// posts WM_UPDATE_READY (the login window then closes) and ends; the
// application starts the swap from its user-interface thread once no window
// is open any more (FinishUpdate), so that a game in progress is never cut
// off: with the game window open the update waits until the player closes it.
//
// Downloads land in the working directory (the current directory when the
// checker was made) as <tick count><file name of the URL path>; the version
// file never outlives the check, and a refused download takes the downloaded
// executable with it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/unique_win.h"
#include "update/executable_swap.h"

class UpdateChecker {
 public:
  // Copies everything it needs: the thread reads only this object, which
  // does not change once started. updateKey is the operator's public key
  // text; an empty one means no download can ever be trusted. The notify
  // window may be given later (SetNotifyWindow), before Start.
  UpdateChecker(HWND notifyWindow, const std::string& localVersion, const std::string& server, int32_t port,
                const std::string& versionPath, const std::string& exePath, const std::string& updateKey);
  // Must not run while the worker does: its owner waits for it first
  // (FinishUpdate), or, when it cannot, never destroys the object.
  ~UpdateChecker() = default;
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  void SetNotifyWindow(HWND window) { m_notifyWindow = window; }

  // Starts Run on a worker thread of its own, at most once. False when no
  // thread could be started (no check this time).
  bool Start();

  // One whole check on the calling thread.
  void Run();

  // Asks a running check to give up: it stops between steps and between the
  // blocks of a download, removes what it downloaded and posts nothing more.
  // A swap already prepared stays ready.
  void RequestStop() { m_stop = true; }
  // Waits up to timeoutMs for the worker started by Start to end; true when
  // none runs (also when none was ever started).
  bool WaitForWorker(DWORD timeoutMs);

  // A verified download waits with its script for the swap. Read it once the
  // worker has ended (WaitForWorker) or from the thread that ran Run.
  bool IsReady() const { return m_ready; }
  const PreparedSwap& ReadySwap() const { return m_swap; }

  const std::string& WorkingDirectory() const { return m_workDir; }

 private:
  void Post(unsigned int message) const;
  bool Stopped() const { return m_stop.load(); }
  bool Fetch(const std::string& urlPath, const std::string& localPath, uint64_t sizeLimit) const;
  // Downloads the executable's signature and checks it, then the build's own
  // version, over the bytes of the downloaded file at exeLocalPath; the
  // signature file is removed either way. Posts nothing.
  bool VerifyDownload(const std::string& tickText, const std::string& exeLocalPath,
                      const std::string& announcedLine) const;

  std::string m_versionPath;
  std::string m_exePath;
  std::string m_server;
  std::string m_localVersion;
  int32_t m_port = 0;
  std::string m_workDir;  // empty when the current directory could not be named
  HWND m_notifyWindow = nullptr;
  std::string m_updateKey;

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ready{false};
  PreparedSwap m_swap;     // written by the worker before m_ready is set
  unique_handle m_thread;  // the worker, once started
};

// The update's part in the application's end, on the user-interface thread
// once no window is open: a running check is asked to stop and waited for
// (up to waitMs); a ready swap is started. Returns true when the swap was
// started, so that the caller does not start a build of its own as well.
// checker may be empty (no check was made); it is empty afterwards. When the
// worker does not end in time, the checker is let go of without being freed,
// so that the worker never touches freed memory before the process ends.
bool FinishUpdate(std::unique_ptr<UpdateChecker>& checker, DWORD waitMs);
