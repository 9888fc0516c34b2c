// The Windows half of file_io.h. Names reach the wide API through
// std::filesystem's UTF-8 conversion, like everywhere else in the tool.
#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "file_io.h"
#include "platform/unique_win.h"

namespace {

std::wstring Wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

std::string Failure(const std::string& path, DWORD error) {
  return path + ": " + std::system_category().message(static_cast<int>(error));
}

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

// A security descriptor whose access list is protected (nothing inherited
// from the folder) and lets in the current user alone, with full access: the
// Windows form of mode 0600. Null (with GetLastError set) on failure.
LocalMemory OwnerOnlyDescriptor() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return nullptr;
  const unique_handle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::unique_ptr<uint8_t[]> user(size ? new uint8_t[size] : nullptr);
  const bool got = user && GetTokenInformation(token.get(), TokenUser, user.get(), size, &size);
  wchar_t* sidText = nullptr;
  if (!got || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, &sidText))
    return nullptr;
  const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + sidText + L")";
  LocalFree(sidText);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return nullptr;
  return LocalMemory(descriptor);
}

}  // namespace

// Windows has no executable bit to carry over, and copying the read-only
// attribute of the input would only make the output awkward to replace, so
// options.permissionsFrom has nothing to do here. ownerOnly (the signing
// key) gives the file an access list of its own user alone, set as the file
// is created, so that nobody else can open it even for a moment.
NewFileResult WriteNewFile(const std::string& path, const uint8_t* data, size_t size,
                           const NewFileOptions& options, std::string& why) {
  SECURITY_ATTRIBUTES security = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  LocalMemory descriptor;
  if (options.ownerOnly) {
    descriptor = OwnerOnlyDescriptor();
    if (!descriptor) {
      why = Failure(path, GetLastError()) + " (cannot make an access list for the current user alone)";
      return NewFileResult::Failed;
    }
    security.lpSecurityDescriptor = descriptor.get();
  }
  // CREATE_NEW fails on any existing name, a symbolic link or junction
  // included, without opening what it points to.
  const std::wstring name = Wide(path);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, options.ownerOnly ? &security : nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
