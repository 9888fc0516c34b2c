/*
 * Quit schedules one idle callback, which stops the GLib loop.
 */
#include "platform/modal_loop_gtk.h"

ModalLoop::ModalLoop() : m_loop(g_main_loop_new(nullptr, FALSE)) {}

ModalLoop::~ModalLoop() {
  if (m_idle) g_source_remove(m_idle);
  g_main_loop_unref(m_loop);
}

void ModalLoop::Run() {
  // After an early Quit the loop never starts.
  if (!m_quitting) g_main_loop_run(m_loop);
}

void ModalLoop::Quit() {
  if (m_quitting) return;
  m_quitting = true;
  m_idle = g_idle_add(&ModalLoop::QuitLater, this);
}

gboolean ModalLoop::QuitLater(gpointer data) {
  auto* self = static_cast<ModalLoop*>(data);
  // This source is ending; the destructor must not remove it.
  self->m_idle = 0;
  g_main_loop_quit(self->m_loop);
  return G_SOURCE_REMOVE;
}
