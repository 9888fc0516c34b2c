// Opening the self-archive on Linux: the executable's own file
// (/proc/self/exe, which names the running image even when the path it was
// started by has since been renamed or replaced) is mapped read-only and the
// ZIP reader works on the mapped bytes in place. The mapping is deliberately
// never released: the archive reads from it for the life of the process.
// The failure texts are those of the Windows client.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "config/launcher_config.h"

bool LauncherConfig::OpenSelfArchive() {
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0 || static_cast<uint64_t>(info.st_size) > SIZE_MAX) {
    ReportFailure(u8"没有附加配置文件,请打包配置文件");
    ::close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping keeps the file; the descriptor is not needed any more.
  ::close(fd);
  if (view == MAP_FAILED) {
    ReportFailure("CreateMapFile fail");
    return false;
  }

  return OpenMappedSelfImage(static_cast<const uint8_t*>(view), size);
}
