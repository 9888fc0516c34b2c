// Stands in for a launcher whose update check has just verified a download:
// hands the file named on its command line to SwapExecutable on a worker
// thread, as the update worker does, while the main thread waits as a busy
// user-interface thread would. The swap ends the process with exit code 0;
// 3 means it came back (no script written), 2 a wrong command line.
#include <windows.h>

#include <string>

#include "platform/thread.h"
#include "update/executable_swap.h"

namespace {

HANDLE g_returned = nullptr;

unsigned SwapThread(void* param) {
  SwapExecutable(*static_cast<const std::string*>(param));
  SetEvent(g_returned);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // argv is in the system code page, as the update worker's paths are.
  static const std::string download = argv[1];
  g_returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!g_returned || !BeginThread(&SwapThread, const_cast<std::string*>(&download), THREAD_PRIORITY_NORMAL))
    return 3;
  WaitForSingleObject(g_returned, 60000);
  return 3;
}
