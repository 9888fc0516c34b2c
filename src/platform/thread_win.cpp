#include "platform/thread_win.h"

#include <windows.h>

#include <process.h>

#include <new>
#include <utility>

namespace {

// _beginthreadex wants a __stdcall procedure, ours is plain C++ (they differ
// on i686): a heap-allocated start record carries the real procedure across.
struct StartRecord {
  unsigned (*proc)(void*);
  void* param;
};

unsigned __stdcall ThreadStart(void* p) {
  StartRecord record = *static_cast<StartRecord*>(p);
  delete static_cast<StartRecord*>(p);
  return record.proc(record.param);
}

}  // namespace

bool BeginThread(unsigned (*proc)(void*), void* param, int priority) {
  unique_handle thread;
  return BeginJoinableThread(proc, param, priority, thread);
}

bool BeginJoinableThread(unsigned (*proc)(void*), void* param, int priority, unique_handle& thread) {
  thread.reset();
  if (!proc) return false;
  auto* record = new (std::nothrow) StartRecord{proc, param};
  if (!record) return false;
  // Suspended, so that the priority is in force before the first instruction
  // of the procedure runs.
  uintptr_t h = _beginthreadex(nullptr, 0, &ThreadStart, record, CREATE_SUSPENDED, nullptr);
  if (h == 0) {
    delete record;
    return false;
  }
  unique_handle started(reinterpret_cast<HANDLE>(h));
  SetThreadPriority(started.get(), priority);
  if (ResumeThread(started.get()) == static_cast<DWORD>(-1)) {
    // Never ran: the start record is still ours.
    TerminateThread(started.get(), 0);
    delete record;
    return false;
  }
  thread = std::move(started);
  return true;
}
