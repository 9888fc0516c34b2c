/*
 * Tracks the current application object through construction and destruction, and runs it from
 * InitInstance through the message loop to ExitInstance.
 */
#include "platform/application_win.h"

#include "platform/message_loop_win.h"

namespace {
Application* g_current = nullptr;
}  // namespace

Application::Application() noexcept : m_pPrevious(g_current) { g_current = this; }

Application::~Application() {
  if (g_current == this) g_current = m_pPrevious;
}

Application* Application::Current() { return g_current; }

BOOL Application::InitInstance() { return FALSE; }

int Application::ExitInstance() { return m_nQuitCode; }

int RunApplication(HINSTANCE hInstance) {
  Application* app = Application::Current();
  if (!app) return -1;
  app->m_hInstance = hInstance;
  // Set before InitInstance, so a code that InitInstance stores here survives to ExitInstance when
  // it returns FALSE and no loop overwrites it.
  app->m_nQuitCode = 0;
  if (app->InitInstance()) app->m_nQuitCode = RunMessageLoop();
  return app->ExitInstance();
}
