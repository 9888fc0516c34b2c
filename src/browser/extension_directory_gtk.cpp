/*
 * Writes the embedded module into a fresh directory and deletes both again. m_dir and m_file
 * record what has been made, so Remove can also clean up after a Create that failed halfway.
 */
#include "browser/extension_directory_gtk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// The module's bytes, placed in the executable by extension_blob_gtk.S.
extern "C" const unsigned char launcher_web_extension_start[];
extern "C" const unsigned char launcher_web_extension_end[];

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // A write may take fewer bytes than asked, so the loop goes on with the rest; zero counts as
    // failure, or it could spin forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string BaseDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (runtime && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == ::getuid())
    return runtime;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

ExtensionDirectory::~ExtensionDirectory() { Remove(); }

bool ExtensionDirectory::Create() {
  Remove();
  std::string pattern = BaseDirectory() + "/launcher-web-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return false;
  m_dir = name.data();
  m_file = m_dir + "/launcher-bridge.so";
  const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const size_t size = static_cast<size_t>(launcher_web_extension_end - launcher_web_extension_start);
  bool written = fd >= 0 && WriteAll(fd, launcher_web_extension_start, size);
  // close can report a write error that was held back, so its failure also discards the module.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) Remove();
  return written;
}

void ExtensionDirectory::Remove() {
  // The file goes first, since rmdir removes only an empty directory. Clearing both names makes a
  // repeated call do nothing.
  if (!m_file.empty()) ::unlink(m_file.c_str());
  if (!m_dir.empty()) ::rmdir(m_dir.c_str());
  m_file.clear();
  m_dir.clear();
}
