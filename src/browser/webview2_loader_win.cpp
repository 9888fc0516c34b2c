#include "browser/webview2_loader_win.h"

#include <shlobj.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "browser/webview2_loader_digest.h"
#include "config/gbk_text.h"
#include "platform/executable.h"
#include "platform/text_win.h"
#include "platform/unique_win.h"
#include "res/resource.h"
#include "update/sha256_win.h"

namespace {

// The loader is about 160 KB; anything far beyond is not it.
constexpr size_t kMaxLoaderBytes = 1u << 20;

bool HasCarriedDigest(const uint8_t* data, size_t size) {
  uint8_t digest[kSha256Bytes];
  return Sha256(data, size, digest) && std::memcmp(digest, kWebView2LoaderSha256, kSha256Bytes) == 0;
}

// The resource's gzip stream inflated; empty when there is none or it does
// not inflate to the carried bytes.
std::vector<uint8_t> CarriedLoader() {
  const HMODULE self = ::GetModuleHandleW(nullptr);
  const HRSRC found = ::FindResourceW(self, MAKEINTRESOURCEW(IDR_WEBVIEW2_LOADER), MAKEINTRESOURCEW(10));
  const HGLOBAL loaded = found ? ::LoadResource(self, found) : nullptr;
  const void* packed = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD packedSize = found ? ::SizeofResource(self, found) : 0;
  if (!packed || packedSize == 0) return {};

  std::vector<uint8_t> out(kMaxLoaderBytes);
  z_stream z{};
  z.next_in = static_cast<Bytef*>(const_cast<void*>(packed));
  z.avail_in = packedSize;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // 16 + MAX_WBITS: a gzip stream (the build compresses with gzip -9 -n).
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (rc != Z_STREAM_END || !HasCarriedDigest(out.data(), out.size())) return {};
  return out;
}

// Reads the whole of an open file (at most kMaxLoaderBytes + 1 bytes, so
// that a longer file shows as one).
bool ReadOpenFile(HANDLE file, std::vector<uint8_t>& out) {
  out.assign(kMaxLoaderBytes + 1, 0);
  DWORD total = 0;
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file, out.data() + total, static_cast<DWORD>(out.size()) - total, &read, nullptr))
      return false;
    if (read == 0) break;
    total += read;
    if (total == out.size()) break;
  }
  out.resize(total);
  return true;
}

// Writes the carried bytes beside `path` under a temporary name and moves
// them over it in one step, so that a reader never sees half a loader.
bool WriteLoader(const std::wstring& path) {
  const std::vector<uint8_t> bytes = CarriedLoader();
  if (bytes.empty()) return false;
  const std::wstring temporary = path + L".new";
  {
    unique_hfile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file ||
        !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      file.reset();
      ::DeleteFileW(temporary.c_str());
      return false;
    }
  }
  if (::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFileW(temporary.c_str());
  return false;
}

// The copy at `path`, opened for reading with writers shut out, when its
// bytes are the carried ones; an invalid handle otherwise.
unique_hfile OpenTrustedCopy(const std::wstring& path) {
  unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  std::vector<uint8_t> bytes;
  if (!file || !ReadOpenFile(file.get(), bytes) || !HasCarriedDigest(bytes.data(), bytes.size()))
    return unique_hfile();
  return file;
}

}  // namespace

bool IsWindows10OrLater() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                      reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                                : nullptr;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return getVersion && getVersion(&version) == 0 && version.dwMajorVersion >= 10;
}

std::wstring LauncherDataFolder() {
  wchar_t base[MAX_PATH] = L"";
  if (!::SHGetSpecialFolderPathW(nullptr, base, CSIDL_LOCAL_APPDATA, TRUE)) return std::wstring();
  const std::string stem = ExecutableStem(ExecutablePath(), &IsSystemLeadByte);
  if (stem.empty()) return std::wstring();
  std::wstring folder = std::wstring(base) + L"\\launcher";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\" + AnsiToWide(stem);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::wstring();
  return folder;
}

HMODULE LoadWebView2Loader(const std::wstring& folder) {
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + L"\\" + kWebView2LoaderFileName;
  unique_hfile held = OpenTrustedCopy(path);
  if (!held) {
    if (!WriteLoader(path)) return nullptr;
    held = OpenTrustedCopy(path);
    if (!held) return nullptr;
  }
  // While `held` is open nobody can write the file: what loads is what was
  // hashed. Its own imports come from the system folder only.
  return ::LoadLibraryExW(path.c_str(), nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
