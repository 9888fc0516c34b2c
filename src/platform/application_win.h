// The application object. One global object of a class derived from
// Application registers itself when constructed; RunApplication (called by
// WinMain, entry_point_win.cpp) runs it on the main thread:
//   InitInstance() == TRUE  -> the message loop until WM_QUIT
//   then ExitInstance(), whose result is the process's exit code.
// An InitInstance that runs the whole program itself (modal dialogs) and
// returns FALSE gets no message loop.
#pragma once

#include <windows.h>

class Application {
 public:
  Application() noexcept;
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The most recently constructed application object still alive.
  static Application* Current();

  // Default: FALSE (no message loop).
  virtual BOOL InitInstance();
  // Default: the exit code of the WM_QUIT that ended the message loop, 0
  // when no loop ran.
  virtual int ExitInstance();

  HINSTANCE m_instance = nullptr;

 protected:
  int m_quitCode = 0;

 private:
  friend int RunApplication(HINSTANCE);
  Application* m_previous;
};

// Returns the process exit code; -1 when there is no application object.
int RunApplication(HINSTANCE hInstance);
