#include "platform/application_win.h"

#include "platform/message_loop_win.h"

namespace {
Application* g_current = nullptr;
}  // namespace

Application::Application() noexcept : m_previous(g_current) { g_current = this; }

Application::~Application() {
  if (g_current == this) g_current = m_previous;
}

Application* Application::Current() { return g_current; }

BOOL Application::InitInstance() { return FALSE; }

int Application::ExitInstance() { return m_quitCode; }

int RunApplication(HINSTANCE hInstance) {
  Application* app = Application::Current();
  if (!app) return -1;
  app->m_instance = hInstance;
  app->m_quitCode = 0;
  if (app->InitInstance()) app->m_quitCode = RunMessageLoop();
  return app->ExitInstance();
}
