// The Linux client's update log (update_log.h) under $XDG_STATE_HOME, where
// the XDG base directories put what a program keeps of its own history.
// Written by the update worker; two launchers of the same name checking at
// once may each write their line, in either order.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/executable.h"
#include "update/update_log.h"

namespace {

LogTime Now() {
  const time_t seconds = std::time(nullptr);
  struct tm utc {};
  LogTime t;
  if (gmtime_r(&seconds, &utc) == nullptr) return t;
  t.year = utc.tm_year + 1900;
  t.month = utc.tm_mon + 1;
  t.day = utc.tm_mday;
  t.hour = utc.tm_hour;
  t.minute = utc.tm_min;
  t.second = utc.tm_sec;
  return t;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The file's last kUpdateLogMaxBytes at most; whole tells whether that was
// all of it.
bool ReadTail(const std::string& path, std::string& out, bool& whole) {
  out.clear();
  whole = true;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok && static_cast<uint64_t>(info.st_size) > kUpdateLogMaxBytes) {
    whole = false;
    ok = ::lseek(fd, info.st_size - static_cast<off_t>(kUpdateLogMaxBytes), SEEK_SET) >= 0;
  }
  char block[4096];
  while (ok && out.size() < kUpdateLogMaxBytes) {
    const ssize_t got = ::read(fd, block, sizeof(block));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    out.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return ok;
}

// The new content in a file beside it, renamed over it in one step.
bool Replace(const std::string& path, const std::string& content) {
  const std::string next = path + ".new";
  ::unlink(next.c_str());
  const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, content);
  if (::close(fd) != 0 || !written || ::rename(next.c_str(), path.c_str()) != 0) {
    ::unlink(next.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool AppendUpdateLog(std::string_view text) {
  const std::string name = ExecutableFileName();
  if (name.empty()) return false;
  const std::string path = UpdateLogPath(g_get_user_state_dir(), name, '/');
  char* folder = g_path_get_dirname(path.c_str());
  const bool made = g_mkdir_with_parents(folder, 0700) == 0;
  g_free(folder);
  if (!made) return false;

  const std::string line = UpdateLogLine(Now(), text);
  std::string existing;
  bool whole = true;
  if (!ReadTail(path, existing, whole)) return false;
  const std::string content = AppendToBoundedLog(existing, line);
  if (!whole || content.size() != existing.size() + line.size()) return Replace(path, content);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, line);
  return ::close(fd) == 0 && written;
}
