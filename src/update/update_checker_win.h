// The update check on Windows: the steps of update_run.h over WinInet
// downloads, BCrypt and the executable swap, on a worker thread of its own
// that the application joins at its end. Every outcome is one message
// posted to the notify window (update_messages.h), wParam = the checker's
// address, lParam = 0.
//
// The worker never ends the process. A prepared swap is "ready": the worker
// posts WM_UPDATE_READY (the login window then closes) and ends; the
// application starts the swap from its user-interface thread once no window
// is open any more (FinishUpdate), so that a game in progress is never cut
// off: with the game window open the update waits until the player closes it.
//
// The worker reads and writes only a state it shares with the checker
// (shared ownership): a checker may be destroyed while its worker still
// runs (a download blocked in the network at the application's end), and
// the state then goes with the worker.
//
// Downloads land in the working directory (the current directory when the
// checker was made) as <tick count><file name of the URL path>.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/unique_win.h"
#include "update/executable_swap.h"
#include "update/update_run.h"

class UpdateChecker {
 public:
  // Copies everything it needs. updateKey is the operator's public key text;
  // an empty one means no download can ever be trusted. The notify window
  // may be given later (SetNotifyWindow), before Start.
  UpdateChecker(HWND notifyWindow, const std::string& localVersion, const std::string& server, int32_t port,
                const std::string& versionPath, const std::string& exePath, const std::string& updateKey);
  // Asks a running worker to stop and lets go of it without waiting.
  ~UpdateChecker();
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  void SetNotifyWindow(HWND window);

  // Starts Run on a worker thread of its own, at most once. False when no
  // thread could be started (no check this time).
  bool Start();

  // One whole check on the calling thread; its outcome is posted as well.
  UpdateOutcome Run();

  // Asks a running check to give up: it stops between steps and between the
  // blocks of a download, removes what it downloaded and posts nothing more.
  // A swap already prepared stays ready.
  void RequestStop();
  // Waits up to timeoutMs for the worker started by Start to end; true when
  // none runs (also when none was ever started).
  bool WaitForWorker(DWORD timeoutMs);

  // A verified download waits with its script for the swap. Read it once the
  // worker has ended (WaitForWorker) or from the thread that ran Run.
  bool IsReady() const;
  const PreparedSwap& ReadySwap() const;

  const std::string& WorkingDirectory() const;

  struct Shared;  // the state the worker shares; defined with it

 private:
  std::shared_ptr<Shared> m_shared;
  unique_handle m_thread;  // the worker, once started
};

// The update's part in the application's end, on the user-interface thread
// once no window is open: a running check is asked to stop and waited for
// (up to waitMs); a ready swap is started. Returns true when the swap was
// started, so that the caller does not start a build of its own as well.
// checker may be empty (no check was made); it is empty afterwards. A worker
// that does not end in time keeps its state alive until it does.
bool FinishUpdate(std::unique_ptr<UpdateChecker>& checker, DWORD waitMs);
