// Worker threads. The thread is started through the C runtime
// (_beginthreadex) so that the CRT's per-thread state is set up and freed;
// its handle is closed at once, so nobody waits on or owns the thread: it
// ends when its procedure returns.
#pragma once

#include "platform/unique_win.h"

// priority: a THREAD_PRIORITY_* value, applied before the procedure starts.
// Returns false when the thread could not be started (proc is then not run).
bool BeginThread(unsigned (*proc)(void*), void* param, int priority);

// The same, but the thread's handle is kept in `thread`, so that its owner
// can wait for the thread's end (an object the thread works on must outlive
// it). `thread` is left empty when the thread could not be started.
bool BeginJoinableThread(unsigned (*proc)(void*), void* param, int priority, unique_handle& thread);
