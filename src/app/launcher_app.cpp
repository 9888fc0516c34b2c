#include "app/launcher_app.h"

#include <commctrl.h>
#include <io.h>
#include <ole2.h>
#include <winsock2.h>

#include <cstdio>

#include "app/desktop_shortcut.h"
#include "app/res/resource.h"
#include "app/update_leftovers.h"
#include "platform/message_box.h"
#include "platform/text.h"

LauncherApp theApp;

namespace {

const char kStartupFailedCaption[] = u8"启动失败";

void ShowStartupFailure(const char* utf8Text) {
  ShowMessageBox(nullptr, utf8Text, kStartupFailedCaption, MB_OK);
}

}  // namespace

LauncherApp::LauncherApp() {
  // Version 1, no debug callback, background thread and external codecs
  // not suppressed: the defaults of the structure's constructor.
  m_gdiplusStartupInput = Gdiplus::GdiplusStartupInput();
}

LauncherApp::~LauncherApp() = default;

void LauncherApp::SetGameUrl(const char* url) { m_strGameUrl = url ? url : ""; }

bool LauncherApp::StartSockets() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) == 0) return true;
  wchar_t text[256] = L"";
  LoadStringW(m_hInstance, IDS_SOCKET_INIT_FAILED, text, 256);
  ShowMessageBox(nullptr, WideToUtf8(text).c_str(), kStartupFailedCaption, MB_OK);
  return false;
}

void LauncherApp::RemoveUpdateLeftovers() {
  char dir[MAX_PATH] = "";
  DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
  if (n == 0 || n >= MAX_PATH) return;  // a directory we cannot name holds nothing of ours
  for (const std::string& path : UpdateLeftoverPaths(dir)) {
    if (_access(path.c_str(), 0) == 0) remove(path.c_str());
  }
}

bool LauncherApp::LoadConfiguration() {
  m_config.SetFailureReporter(&ShowStartupFailure);
  if (!m_config.OpenSelfArchive()) return false;
  if (!m_config.LoadConfigFile("config/cg.txt")) return false;
  if (!m_config.ParseConfig()) return false;  // linkCount < 1: silent
  return true;
}

BOOL LauncherApp::InitInstance() {
  InitCommonControls();
  Application::InitInstance();

  if (!StartSockets()) return FALSE;

  // Hosting the web browser control needs OLE on this thread.
  OleInitialize(nullptr);
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &m_gdiplusStartupInput, nullptr);

  RemoveUpdateLeftovers();

  if (!LoadConfiguration()) return FALSE;

  // The desktop shortcut; its outcome never stops start-up.
  CreateDesktopShortcutIfMissing(m_config.GetSettings());

  return FALSE;
}

int LauncherApp::ExitInstance() {
  m_pGameDlg = nullptr;
  if (m_gdiplusToken == 0) return 0;
  Gdiplus::GdiplusShutdown(m_gdiplusToken);
  m_gdiplusToken = 0;
  return Application::ExitInstance();
}
