#include "app/launcher_app_win.h"

#include <commctrl.h>
#include <io.h>
#include <ole2.h>
#include <winsock2.h>

#include <cstdio>
#include <new>

#include "app/desktop_shortcut_win.h"
#include "browser/feature_control_win.h"
#include "config/archive_image_win.h"
#include "game/game_dialog_win.h"
#include "login/login_skin_dlg_win.h"
#include "platform/executable.h"
#include "platform/message_box_win.h"
#include "platform/startup_timeline.h"
#include "platform/text_win.h"
#include "res/resource.h"
#include "update/update_checker_win.h"
#include "update/update_leftovers.h"

LauncherApp theApp;

namespace {

const char kStartupFailedCaption[] = u8"启动失败";
// How long the end of the process waits for an update check still running
// (it stops at its next step or download block).
constexpr DWORD kUpdateFinishWaitMs = 5000;

void ShowStartupFailure(const char* utf8Text) {
  ShowMessageBox(nullptr, utf8Text, kStartupFailedCaption, MB_OK);
}

}  // namespace

LauncherApp::LauncherApp() = default;

// The update checker and the dialogs are complete types only here.
LauncherApp::~LauncherApp() { ReleaseAll(); }

void LauncherApp::SetGameUrl(const char* url) { m_strGameUrl = url ? url : ""; }

bool LauncherApp::StartSockets() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) == 0) return true;
  wchar_t text[256] = L"";
  LoadStringW(m_instance, IDS_SOCKET_INIT_FAILED, text, 256);
  ShowMessageBox(nullptr, WideToUtf8(text).c_str(), kStartupFailedCaption, MB_OK);
  return false;
}

void LauncherApp::RemoveUpdateLeftovers() {
  // The script lies in the directory the swap ran in, the backup beside the
  // executable; both places are cleared. A directory we cannot name holds
  // nothing of ours.
  char dir[MAX_PATH] = "";
  DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
  for (const std::string& path :
       UpdateLeftoverPaths(n > 0 && n < MAX_PATH ? std::string(dir, n) : std::string(), ExecutablePath(),
                           &IsSystemLeadByte)) {
    if (_access(path.c_str(), 0) == 0) remove(path.c_str());
  }
}

bool LauncherApp::PrepareProcess() {
  MarkStartup("init");
  InitCommonControls();
  Application::InitInstance();
  if (!StartSockets()) return false;
  MarkStartup("common controls, sockets");
  // Hosting the web browser control needs OLE on this thread; the skin's
  // pictures need GDI+ (a failed start shows as pictures that do not load).
  m_ole.emplace();
  m_gdiplus.emplace();
  MarkStartup("OLE, GDI+");
  return true;
}

bool LauncherApp::OpenArchive() {
  m_config.SetFailureReporter(&ShowStartupFailure);
  return m_config.OpenSelfArchive();
}

// A missing cg.txt is reported; linkCount < 1 ends start-up silently.
bool LauncherApp::LoadConfig() { return m_config.LoadAndParseConfig(); }

bool LauncherApp::LoadLoginPicture() {
  // The login skin; reports a missing entry itself.
  Gdiplus::Image* background = nullptr;
  if (!LoadArchiveGdiImage(m_config, "config/main1.png", &background)) return false;
  m_pLoginBackground.reset(background);
  MarkStartup("leftovers, archive, cg.txt, main1.png");
  return true;
}

void LauncherApp::MakeShortcut() {
  CreateDesktopShortcutIfMissing(m_config.GetSettings());
  MarkStartup("desktop shortcut");
}

void LauncherApp::PrepareWindows() {
  // Before the first browser control is made: the document mode and
  // rendering it uses are read when a control is created.
  ApplyBrowserFeatureControls(m_config.GetSettings().browserMode, m_config.GetSettings().gpuRendering);
  MarkStartup("feature controls");
}

std::string LauncherApp::RunLoginWindow() {
  m_pLoginDlg.reset(new (std::nothrow) CLoginSkinDlg(std::move(m_pLoginBackground), nullptr, m_config));
  if (!m_pLoginDlg) return std::string();
  m_pLoginDlg->SetGameUrlReceiver([this](const std::string& url) { SetGameUrl(url.c_str()); });
  const GlobalSettings& s = m_config.GetSettings();
  m_pUpdateCheck.reset(new (std::nothrow) UpdateChecker(nullptr, s.version, s.server, s.port, s.versionUrl,
                                                        s.exeUrl, s.updateKey));
  m_pLoginDlg->SetUpdateCheck(m_pUpdateCheck.get());
  m_pLoginDlg->DoModal();
  return m_strGameUrl;
}

bool LauncherApp::RunGameWindow(const std::string& url) {
  std::unique_ptr<CGameDialog> dialog(new (std::nothrow) CGameDialog(m_config, nullptr));
  if (!dialog) return false;
  dialog->SetStartUrl(url.c_str());
  dialog->SetScriptTarget(&m_pGameDlg);
  m_pGameDlg = dialog.get();
  dialog->DoModal();
  m_pGameDlg = nullptr;
  return dialog->RestartRequested();
}

// Its script starts the new build.
bool LauncherApp::FinishUpdate() { return ::FinishUpdate(m_pUpdateCheck, kUpdateFinishWaitMs); }

void LauncherApp::StartNewInstance() { CGameDialog::StartNewInstance(); }

BOOL LauncherApp::InitInstance() {
  RunStartup(*this);
  return FALSE;
}

void LauncherApp::ReleaseAll() {
  m_pGameDlg = nullptr;
  // A check still running by now was let go of by FinishUpdate.
  m_pUpdateCheck.reset();
  // Their windows are gone; the pictures must go before GDI+ does.
  m_pLoginDlg.reset();
  m_pLoginBackground.reset();
  m_gdiplus.reset();
  m_ole.reset();
}

int LauncherApp::ExitInstance() {
  ReleaseAll();
  return Application::ExitInstance();
}
