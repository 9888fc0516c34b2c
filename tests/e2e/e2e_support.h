// Shared pieces of the end-to-end tests: packed launchers made on the fly in
// a scratch folder, from the freshly built launcher.exe.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Entries of an archive: name -> bytes.
using ArchiveFiles = std::map<std::string, std::string>;

// A scratch folder per test under the build tree. Its name holds Chinese
// characters and a space, so every path the launcher handles goes through
// the system code page (936 in the tests) for real.
std::string ScratchDir(const std::string& testName);

std::vector<uint8_t> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// The names of the files (not folders) in dir, UTF-8.
std::set<std::string> FilesIn(const std::string& dir);

// A file of the sample skin (examples/skin), its bytes as a string.
std::string SampleSkinFile(const std::string& name);

// The sample skin's pictures for both windows (login skin, the buttons of
// links 1, 2, 3 and 5, game window sprites and logo), with `config` as cg.txt.
ArchiveFiles SampleSkinArchive(const std::string& config);

// Holds a file open for reading so that it can be neither renamed nor
// deleted while held (no FILE_SHARE_DELETE), as a virus scanner may hold a
// fresh download.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path);
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool IsHeld() const { return m_handle != nullptr; }
  void Release();

 private:
  void* m_handle = nullptr;  // a file HANDLE, null when none is held
};

// The built launcher.exe's bytes.
std::vector<uint8_t> LauncherImage();
// A ZIP archive holding `files`.
std::vector<uint8_t> MakeArchive(const ArchiveFiles& files);
// Writes launcher.exe + `overlay` to `path`.
bool WriteLauncher(const std::string& path, const std::vector<uint8_t>& overlay);

// A small valid cg.txt (GBK bytes) with `extra` lines appended to [global].
std::string MinimalConfig(const std::string& extraGlobal = "", int linkCount = 1);
