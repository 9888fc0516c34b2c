// A window's own run of the main loop, as the Windows client runs each of
// its windows as a modal dialog: Run returns once Quit has been asked for
// and the signal handler that asked has returned (windows close from their
// own signal handlers - a button's click, the page's navigation - and must
// not be torn down inside them).
#pragma once

#include <glib.h>

class ModalLoop {
 public:
  ModalLoop();
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  void Run();
  // Ends Run from the main loop's next idle moment; later calls do nothing.
  void Quit();
  bool Quitting() const { return m_quitting; }

 private:
  static gboolean QuitLater(gpointer self);

  GMainLoop* m_loop;
  guint m_idle = 0;
  bool m_quitting = false;
};
