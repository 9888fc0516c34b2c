/*
 * Unpacks two shared modules embedded in the executable: Create makes a private directory and
 * writes the bridge there, and OpenModule loads the web half from memory or, failing that, from a
 * file in the same directory. The file route therefore needs an earlier Create. The four path
 * members record what exists on disk: a non-empty path is something Remove still has to delete.
 */
#include "browser/web_files_gtk.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// The modules' bytes, placed in the executable by web_blobs_gtk.S.
extern "C" const unsigned char launcher_web_module_start[];
// Only the address of an end symbol matters: end minus start is the module's size.
extern "C" const unsigned char launcher_web_module_end[];
extern "C" const unsigned char launcher_web_extension_start[];
extern "C" const unsigned char launcher_web_extension_end[];

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    // write may take only part of the data: if 100 of 250 bytes go out, the next round offers the
    // remaining 150.
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A new file (never an existing one) with exactly the given bytes.
bool WriteNewFile(const std::string& path, const unsigned char* start, const unsigned char* end) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = WriteAll(fd, start, static_cast<size_t>(end - start));
  // close can report a write error that came late, so its failure also discards the file.
  if (::close(fd) != 0) written = false;
  if (!written) ::unlink(path.c_str());
  return written;
}

// The runtime directory counts only if it is an absolute path to an existing directory owned by
// this user. Otherwise an absolute TMPDIR is used, else /tmp.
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

WebFiles::~WebFiles() { Remove(); }

bool WebFiles::Create() {
  // A repeated Create would otherwise lose track of the earlier directory.
  Remove();
  std::string pattern = BaseDirectory() + "/launcher-web-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return false;
  m_dir = name.data();
  const std::string bridgeDir = m_dir + "/bridge";
  // Still a success: OpenModule can use the directory without the bridge.
  if (::mkdir(bridgeDir.c_str(), 0700) != 0) return true;
  m_bridgeDir = bridgeDir;
  const std::string bridge = bridgeDir + "/launcher-bridge.so";
  if (WriteNewFile(bridge, launcher_web_extension_start, launcher_web_extension_end)) {
    m_bridge = bridge;
  } else {
    ::rmdir(m_bridgeDir.c_str());
    m_bridgeDir.clear();
  }
  return true;
}

void* WebFiles::OpenModule(std::string* why) {
  const size_t size = static_cast<size_t>(launcher_web_module_end - launcher_web_module_start);
  const int fd = ::memfd_create("launcher-web", MFD_CLOEXEC);
  if (fd >= 0) {
    void* handle = nullptr;
    // A failed write or load leaves handle null, and the file route below is tried.
    if (WriteAll(fd, launcher_web_module_start, size))
      handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);  // the mapping keeps what it needs
    if (handle) return handle;
  }
  if (m_dir.empty()) {
    *why = "no private directory";
    return nullptr;
  }
  const std::string module = m_dir + "/launcher-web.so";
  // A file written by an earlier call is reused, since WriteNewFile refuses an existing path.
  if (m_module.empty()) {
    if (!WriteNewFile(module, launcher_web_module_start, launcher_web_module_end)) {
      *why = "cannot write " + module;
      return nullptr;
    }
    m_module = module;
  }
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    *why = error ? error : "dlopen failed";
  }
  return handle;
}

void WebFiles::Remove() {
  // Files go before directories and the inner directory before the outer one, because rmdir
  // removes only empty directories. Clearing the paths afterwards makes a second call harmless.
  for (const std::string* file : {&m_bridge, &m_module})
    if (!file->empty()) ::unlink(file->c_str());
  for (const std::string* dir : {&m_bridgeDir, &m_dir})
    if (!dir->empty()) ::rmdir(dir->c_str());
  m_bridge.clear();
  m_module.clear();
  m_bridgeDir.clear();
  m_dir.clear();
}
