// The application object: runs the whole life of the process inside
// InitInstance, the start-up sequence of app/launcher_startup.h (start-up,
// then at most one login window and one game window, each modal), of which
// it is the Win32 side, and owns what it starts: OLE and GDI+ (scoped, once
// each), the configuration (handed to each window by reference), the login
// window and its picture, and the update check, which it joins at its end.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/launcher_startup.h"
#include "config/launcher_config.h"
#include "platform/application_win.h"
#include "platform/scoped_startup_win.h"

class CGameDialog;
class CLoginSkinDlg;
class UpdateChecker;

class LauncherApp : public Application, private StartupIo {
 public:
  LauncherApp();
  ~LauncherApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Called by the login controls when the login page hands the game URL over.
  void SetGameUrl(const char* url);

 private:
  // StartupIo: the steps of start-up on Win32.
  bool PrepareProcess() override;
  void RemoveUpdateLeftovers() override;
  bool OpenArchive() override;
  bool LoadConfig() override;
  bool LoadLoginPicture() override;
  const GlobalSettings& Settings() const override { return m_config.GetSettings(); }
  void MakeShortcut() override;
  void PrepareWindows() override;
  // Runs the login window modally on m_pLoginBackground, with the update
  // check.
  std::string RunLoginWindow() override;
  // Runs the game window modally on url. True when the window asked for a
  // restart: the sequence starts the new instance, once, after the window's
  // loop has ended.
  bool RunGameWindow(const std::string& url) override;
  bool FinishUpdate() override;
  void StartNewInstance() override;

  bool StartSockets();
  // Lets go of every window and picture, then of GDI+ and OLE, in that
  // order; safe to call more than once.
  void ReleaseAll();

  // Members are released in the reverse of this order (ReleaseAll, then the
  // destructor): the update check, windows and pictures before GDI+, GDI+
  // and OLE last. The two libraries are started by InitInstance, not when
  // the global object is constructed.
  std::optional<ScopedOle> m_ole;
  std::optional<ScopedGdiplus> m_gdiplus;
  LauncherConfig m_config;
  std::unique_ptr<Gdiplus::Image> m_pLoginBackground;  // until handed to the login window
  std::unique_ptr<CLoginSkinDlg> m_pLoginDlg;
  CGameDialog* m_pGameDlg = nullptr;  // owned by RunGameWindow while it runs
  std::string m_strGameUrl;
  // The update check the login window starts; the application waits for it
  // and starts a ready swap at its end.
  std::unique_ptr<UpdateChecker> m_pUpdateCheck;
};

extern LauncherApp theApp;
