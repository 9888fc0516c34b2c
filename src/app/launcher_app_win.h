// The application object: runs the whole life of the process inside
// InitInstance (start-up, then at most one login window and one game window,
// each modal), and is how every window reaches the configuration.
#pragma once

#include <windows.h>
// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

#include "config/launcher_config.h"
#include "platform/application_win.h"

class CGameDialog;
class CLoginSkinDlg;
class UpdateChecker;

class LauncherApp : public Application {
 public:
  LauncherApp();
  ~LauncherApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Called by the login controls when the login page hands the game URL over.
  void SetGameUrl(const char* url);
  const std::string& GetGameUrl() const { return m_strGameUrl; }

  Gdiplus::GdiplusStartupInput m_gdiplusStartupInput;
  ULONG_PTR m_gdiplusToken = 0;
  LauncherConfig m_config;
  Gdiplus::Image* m_pLoginBackground = nullptr;  // owned until handed to the login window
  CGameDialog* m_pGameDlg = nullptr;
  CLoginSkinDlg* m_pLoginDlg = nullptr;
  std::string m_strGameUrl;
  // The update check the login window starts; the application waits for it
  // and starts a ready swap at its end.
  std::unique_ptr<UpdateChecker> m_pUpdateCheck;

 private:
  // Start-up steps; each returns false when start-up must end.
  bool StartSockets();
  void RemoveUpdateLeftovers();
  bool LoadConfiguration();
  // Runs the login window modally on m_pLoginBackground, with the update
  // check.
  void RunLoginWindow();
};

extern LauncherApp theApp;
