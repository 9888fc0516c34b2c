// The update check: one worker thread per start of the login window asks the
// update server for its version and, when that is newer than ours, downloads
// the new executable and its signature, verifies the signature with the
// configured public key and hands over to the executable swap, which ends the
// process. Every other outcome is one message posted to the notify window
// (update_messages.h), wParam = the checker's address, lParam = 0.
//
// Downloads land in the working directory (the current directory when the
// checker was made) as <tick count><file name of the URL path>; the version
// file never outlives the check, and a signature that fails takes the
// downloaded executable with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "update/executable_swap.h"

class UpdateChecker {
 public:
  // Copies everything it needs: the thread reads only this object, which
  // does not change once constructed. updateKey is the operator's public key
  // text; an empty one means no download can ever be trusted.
  UpdateChecker(HWND notifyWindow, const std::string& localVersion, const std::string& server, int32_t port,
                const std::string& versionPath, const std::string& exePath, const std::string& updateKey);
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  // One whole check on the calling thread (UpdateThreadProc runs it).
  void Run() const;

  // Tests replace the swap's process-leaving steps (executable_swap.h).
  void SetSwapActions(const SwapActions& actions) { m_swapActions = actions; }

  const std::string& WorkingDirectory() const { return m_workDir; }

 private:
  void Post(unsigned int message) const;
  // Downloads the executable's signature and checks it over the bytes of the
  // downloaded file at exeLocalPath. The signature file is removed either way.
  bool VerifyDownload(const std::string& tickText, const std::string& exeLocalPath) const;

  std::string m_versionPath;
  std::string m_exePath;
  std::string m_server;
  std::string m_localVersion;
  int32_t m_port = 0;
  std::string m_workDir;  // empty when the current directory could not be named
  HWND m_notifyWindow = nullptr;
  std::string m_updateKey;
  SwapActions m_swapActions;
};

// The thread body: param is the UpdateChecker. Returns 0.
unsigned UpdateThreadProc(void* param);

// Starts UpdateThreadProc on a new worker thread at normal priority; the
// thread is not waited for by anyone. The checker must stay allocated for as
// long as the thread may run: the launcher never frees it. False when no
// thread could be started (the launcher ignores that: no check then).
bool StartUpdateCheck(UpdateChecker* checker);
