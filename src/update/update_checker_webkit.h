// The update check of the Linux client: the steps of update_run.h over
// libsoup downloads (http_transfer_webkit.h), GnuTLS and the executable swap
// (executable_swap_gtk.cpp), on a worker thread of its own, as the Windows
// client runs them (update_checker_win.h):
//   - the check starts while the login window is up, with its pages, in the
//     client's web half (app/web_module_webkit.h: libsoup lives there); no
//     check runs when start-up goes straight to the game window;
//   - the worker never ends the process and never touches a window: its
//     outcome is handed to the main loop, where the listener hears of it; a
//     ready update closes the login window unless it has already handed over
//     to the game;
//   - the swap starts at the end of main() once no window is open any more
//     (FinishUpdate), so a game in progress is never cut off.
// The player is told nothing of the check.
//
// The worker shares its state with the checker (shared ownership), so the
// checker may go while a download is still blocked in the network.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "update/executable_swap.h"
#include "update/update_run.h"

struct GlobalSettings;

class UpdateCheckerGtk {
 public:
  // Copies the settings it needs; the downloads go to the current directory
  // as it is now.
  explicit UpdateCheckerGtk(const GlobalSettings& settings);
  // Asks a running worker to stop and lets go of it without waiting.
  ~UpdateCheckerGtk();
  UpdateCheckerGtk(const UpdateCheckerGtk&) = delete;
  UpdateCheckerGtk& operator=(const UpdateCheckerGtk&) = delete;

  // Called on the main loop with the run's outcome, unless the run was
  // stopped first (a ready swap is always told). Set and cleared on the
  // main thread only; an empty function hears nothing.
  void SetListener(std::function<void(UpdateOutcome)> listener);

  // Starts the run on a worker thread, at most once. False when no thread
  // could be started (no check this time).
  bool Start();

  // Asks a running check to give up between steps and download blocks; a
  // blocked transfer is cancelled. A swap already prepared stays ready.
  void RequestStop();
  // Waits up to timeoutMs for the worker to end; true when none runs.
  bool WaitForWorker(uint32_t timeoutMs);

  bool IsReady() const;
  const PreparedSwap& ReadySwap() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
  bool m_started = false;
};

// The update's part in the end of the process, on the main thread once no
// window is open: a running check is stopped and waited for (up to waitMs),
// a ready swap is made. True when the new build was installed and will start
// once this process has ended, so that the caller does not start one of its
// own as well. checker may be empty; it is empty afterwards.
bool FinishUpdate(std::unique_ptr<UpdateCheckerGtk>& checker, uint32_t waitMs);

// The same stop without the swap, for an end the player did not choose: the
// check's partial downloads go with its stop (the downloader removes what a
// cancelled transfer wrote), a prepared swap's download is removed here.
void AbandonUpdate(std::unique_ptr<UpdateCheckerGtk>& checker, uint32_t waitMs);
