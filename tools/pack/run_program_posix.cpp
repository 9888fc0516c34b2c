// The POSIX half of run_program.h: posix_spawnp, which execs the program
// itself (no /bin/sh -c).
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "run_program.h"

extern char** environ;

int RunAndWait(const std::vector<std::string>& argv, std::string& why) {
  if (argv.empty()) {
    why = "no program given";
    return -1;
  }
  std::vector<std::string> copies(argv);
  std::vector<char*> args;
  // posix_spawnp wants writable char pointers, hence the copies; they must stay alive and
  // unchanged until it returns.
  for (std::string& a : copies) args.push_back(&a[0]);
  args.push_back(nullptr);
  pid_t child = 0;
  // The error number is the return value, so errno is not consulted here.
  const int error = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
  if (error != 0) {
    why = argv[0] + ": " + std::strerror(error);
    return -1;
  }
  int status = 0;
  // A signal can interrupt the wait before the child ends; EINTR therefore means wait again, not
  // failure.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      why = argv[0] + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  why = argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  return -1;
}
