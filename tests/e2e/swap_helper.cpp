// Stands in for a launcher at its end, with an update ready: prepares the
// swap for the file named on its command line and starts it, as the
// application does on its user-interface thread, then returns normally.
// Exit code 0: the script was started; 3: it was not (nothing prepared or
// nothing started).
//
// Started without arguments it stands in for the old build started again
// (the script puts the old executable back when the download cannot take its
// name): it writes "started-again.txt" into its current directory and ends.
#include <windows.h>

#include <string>

#include "update/executable_swap.h"

int main(int argc, char** argv) {
  if (argc == 1) {
    HANDLE marker = CreateFileA("started-again.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) return 4;
    CloseHandle(marker);
    return 0;
  }
  if (argc != 2) return 2;
  // argv is in the system code page, as the update worker's paths are.
  PreparedSwap swap;
  if (PrepareSwap(argv[1], swap) != SwapPreparation::Ready) return 3;
  return StartPreparedSwap(swap) ? 0 : 3;
}
