// The Windows half of file_io.h. Names reach the wide API through
// std::filesystem's UTF-8 conversion, like everywhere else in the tool.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "file_io.h"

namespace {

std::wstring Wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

std::string Failure(const std::string& path, DWORD error) {
  return path + ": " + std::system_category().message(static_cast<int>(error));
}

}  // namespace

// Windows has no executable bit to carry over, and copying the read-only
// attribute of the input would only make the output awkward to replace, so
// options.permissionsFrom and ownerOnly have nothing to do here (a key file
// is never written by the Windows build).
NewFileResult WriteNewFile(const std::string& path, const uint8_t* data, size_t size, const NewFileOptions&,
                           std::string& why) {
  // CREATE_NEW fails on any existing name, a symbolic link or junction
  // included, without opening what it points to.
  const std::wstring name = Wide(path);
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFileResult::NameTaken;
    why = Failure(path, error);
    return NewFileResult::Failed;
  }
  DWORD error = ERROR_SUCCESS;
  for (size_t done = 0; error == ERROR_SUCCESS && done < size;) {
    const DWORD chunk = static_cast<DWORD>(size - done < (1u << 30) ? size - done : (1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data + done, chunk, &written, nullptr)) {
      error = GetLastError();
    } else if (written == 0) {
      error = ERROR_WRITE_FAULT;
    } else {
      done += written;
    }
  }
  if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
  if (error != ERROR_SUCCESS) {
    why = Failure(path, error);
    DeleteFileW(name.c_str());
    return NewFileResult::Failed;
  }
  return NewFileResult::Written;
}

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
