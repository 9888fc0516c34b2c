// Opening the self-archive: the executable's own file is mapped read-only and
// the ZIP reader works on the mapped bytes in place. The file, the mapping and
// the view are deliberately never released: the archive reads from the view
// for the life of the process.
#include <windows.h>

#include "config/launcher_config.h"
#include "platform/executable.h"

namespace {

struct SelfImage {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  const uint8_t* view = nullptr;
  size_t size = 0;
};

SelfImage g_selfImage;

}  // namespace

bool LauncherConfig::OpenSelfArchive() {
  const std::string path = ExecutablePath();
  if (path.empty()) return false;

  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;

  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
      static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
    ReportFailure(u8"没有附加配置文件,请打包配置文件");
    CloseHandle(file);
    return false;
  }

  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) {
    ReportFailure("CreateMapFile fail");
    CloseHandle(file);
    return false;
  }
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping);
    CloseHandle(file);
    return false;
  }
  g_selfImage = {file, mapping, static_cast<const uint8_t*>(view), static_cast<size_t>(size.QuadPart)};

  return OpenMappedSelfImage(g_selfImage.view, g_selfImage.size);
}
