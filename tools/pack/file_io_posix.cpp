// The POSIX half of file_io.h: exclusive creation and link tests through the
// system calls themselves, since std::filesystem offers neither O_EXCL nor a
// way to set a new file's mode before anyone else can open it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_io.h"

namespace {

std::string Failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// The mode to give the new file, or -1 to leave the one open() gave it.
int ModeFor(const NewFileOptions& options) {
  if (options.ownerOnly) return 0600;
  struct stat source {};
  if (options.permissionsFrom && ::stat(options.permissionsFrom->c_str(), &source) == 0)
    return static_cast<int>(source.st_mode & 0777);  // rwx only: never set-user-id
  return -1;
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, const uint8_t* data, size_t size,
                           const NewFileOptions& options, std::string& why) {
  // O_EXCL fails on any existing name, a symbolic link included, dangling or
  // not; O_NOFOLLOW says the same once more for systems that need telling.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        options.ownerOnly ? 0600 : 0666);
  if (fd < 0) {
    if (errno == EEXIST) return NewFileResult::NameTaken;
    why = Failure(path, errno);
    return NewFileResult::Failed;
  }
  int error = 0;
  const int mode = ModeFor(options);
  // A file system without permission bits (FAT on a USB stick) refuses this
  // for a copied mode; the file is still usable, so only an owner-only key
  // file insists on it.
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0 && options.ownerOnly) error = errno;
  for (size_t done = 0; error == 0 && done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      error = EIO;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  // Durable before it is renamed over the file it replaces.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    why = Failure(path, error) + (error == ENOSPC ? " (disk full)" : "");
    ::unlink(path.c_str());
    return NewFileResult::Failed;
  }
  return NewFileResult::Written;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
