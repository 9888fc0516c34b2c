// The executable swap of the Linux client. Linux lets a file be replaced
// while its program runs (the running image keeps the old file's data until
// it ends), and rename(2) replaces a name atomically within one file system,
// so no script and no backup are needed:
//   1. PrepareSwap (update worker): the verified download takes the
//      executable's permissions and moves beside the executable, into the
//      same folder, so that the final rename cannot cross file systems;
//   2. StartPreparedSwap (user-interface thread, no window open any more):
//      the download is renamed over the executable in one step - a start at
//      any moment finds either the old build or the new one, never a part -
//      and a waiting process is left behind that starts the new build once
//      this process has ended.
// The waiter learns of the end through a pipe: it holds the reading end, this
// process the writing end (closed on exec, so no program started later keeps
// it), and the read returns when the last writer, this process, is gone.
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/executable.h"
#include "platform/unique_gtk.h"
#include "update/executable_swap.h"
#include "update/program_machine.h"

namespace {

// The running executable's path; false when it cannot be read or its file
// has been removed or replaced since the start (the kernel then marks it).
bool LiveExecutablePath(std::string& out) {
  out = ExecutablePath();
  if (out.empty()) return false;
  static const char kDeleted[] = " (deleted)";
  const size_t mark = sizeof(kDeleted) - 1;
  return !(out.size() > mark && out.compare(out.size() - mark, mark, kDeleted) == 0);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MoveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  // Another file system (the current directory elsewhere): GIO copies and
  // removes the original.
  const unique_gobject<GFile> source(g_file_new_for_path(from.c_str()));
  const unique_gobject<GFile> target(g_file_new_for_path(to.c_str()));
  return g_file_move(source.get(), target.get(), G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, nullptr);
}

// True when the file at path is a program for the machine the running one
// is for (SameProgramMachine).
bool RunsHere(const std::string& path) {
  uint8_t own[kProgramHeadReadBytes] = {};
  uint8_t other[kProgramHeadReadBytes] = {};
  const auto readHead = [](const char* file, uint8_t* out) -> size_t {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = ::read(fd, out, kProgramHeadReadBytes);
    ::close(fd);
    return got > 0 ? static_cast<size_t>(got) : 0;
  };
  const size_t ownSize = readHead("/proc/self/exe", own);
  const size_t otherSize = readHead(path.c_str(), other);
  return SameProgramMachine(own, ownSize, other, otherSize);
}

// Forks the waiter. Between fork and exec the child of a threaded process may
// only make async-signal-safe calls: everything it needs is prepared here.
bool StartAfterExit(const std::string& exePath) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  const int readEnd = ends[0];
  const int writeEnd = ends[1];
  char* const argv[] = {const_cast<char*>(exePath.c_str()), nullptr};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(readEnd);
    ::close(writeEnd);
    return false;
  }
  if (child == 0) {
    // Its own session: the terminal or desktop session that ends us does not
    // take the new build with it. Only the standard handles and the pipe
    // stay open (the new build inherits the first as a restart would).
    ::setsid();
    ::close(writeEnd);
    if (readEnd > 3) ::close_range(3, static_cast<unsigned>(readEnd) - 1, 0);
    ::close_range(static_cast<unsigned>(readEnd) + 1, ~0u, 0);
    char byte = 0;
    for (;;) {
      const ssize_t got = ::read(readEnd, &byte, 1);
      if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  // The writing end stays open until this process ends: that is the signal.
  ::close(readEnd);
  return true;
}

}  // namespace

SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& out) {
  std::string exePath;
  struct stat exeInfo {};
  if (!LiveExecutablePath(exePath) || ::stat(exePath.c_str(), &exeInfo) != 0)
    return SwapPreparation::NotWritten;
  const std::string placed = FolderOf(exePath) + "/" + FileNameOf(downloadPath);
  if (placed == exePath) return SwapPreparation::NotWritten;
  if (!RunsHere(downloadPath)) {
    ::unlink(downloadPath.c_str());
    return SwapPreparation::NotExpressible;
  }
  // Runnable by whoever may run the current build, and nobody else.
  if (::chmod(downloadPath.c_str(), exeInfo.st_mode & 07777) != 0) return SwapPreparation::NotWritten;
  if (placed != downloadPath && !MoveFile(downloadPath, placed)) return SwapPreparation::NotWritten;
  out.scriptPath.clear();  // no script here
  out.downloadPath = placed;
  return SwapPreparation::Ready;
}

bool StartPreparedSwap(const PreparedSwap& swap) {
  std::string exePath;
  if (!LiveExecutablePath(exePath) || ::rename(swap.downloadPath.c_str(), exePath.c_str()) != 0) {
    ::unlink(swap.downloadPath.c_str());
    return false;
  }
  // Installed. Should the waiter not start, the player's next start runs the
  // new build all the same.
  return StartAfterExit(exePath);
}
