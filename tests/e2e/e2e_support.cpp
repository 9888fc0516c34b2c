/*
 * Makes the files a test launcher runs from and reads back what it leaves. A launcher is the built
 * executable's bytes with an archive appended: SampleSkinArchive supplies the entries, MakeArchive
 * packs them, and WriteLauncher joins the two and writes the result. Paths are narrow strings that
 * Widen converts just before each wide Windows call.
 */
#include "e2e_support.h"

#include <windows.h>

#include <cstdio>

#include "process_driver.h"
#include "zip_writer.h"

std::string ScratchDir(const std::string& testName) {
  // "测试 目录" keeps a space and double-byte characters in every path.
  std::string dir = std::string(E2E_WORK_DIR) + "/" + testName + u8" 测试 目录";
  std::wstring wide = Widen(dir);
  for (auto& c : wide)
    if (c == L'/') c = L'\\';
  // Fresh each run: remove what a previous run left.
  std::wstring pattern = wide + L"\\*";
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Folders are skipped, so a subfolder from an earlier run stays, contents included.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW((wide + L"\\" + fd.cFileName).c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // Create every level.
  for (size_t i = 3; i <= wide.size(); ++i) {
    // Starting at 3 skips the drive root: C:\a\b creates C:\a at i = 4, then C:\a\b at i = 6.
    // Levels that already exist make the call fail harmlessly, so its result is ignored.
    if (i == wide.size() || wide[i] == L'\\') CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
  }
  return Narrow(wide);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = _wfopen(Widen(path).c_str(), L"rb");
  // A file that can't be opened gives the same result as an empty one.
  if (!f) return bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = _wfopen(Widen(path).c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes and can fail after a full fwrite; it comes first so the file is
  // closed even when ok is false.
  return fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) {
  // True for folders as well.
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Widen(dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(Narrow(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

HeldFile::HeldFile(const std::string& path) {
  HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null; m_handle then stays null and
  // IsHeld reports false.
  if (h != INVALID_HANDLE_VALUE) m_handle = h;
}

void HeldFile::Release() {
  if (m_handle) CloseHandle(m_handle);
  // Lets the destructor run safely after an explicit Release.
  m_handle = nullptr;
}

std::string SampleSkinFile(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadWholeFile(std::string(SAMPLE_SKIN_DIR) + "/" + name);
  return std::string(bytes.begin(), bytes.end());
}

ArchiveFiles SampleSkinArchive(const std::string& config) {
  ArchiveFiles files{{"config/cg.txt", config},
                     {"config/main1.png", SampleSkinFile("main1.png")},
                     {"config/style.png", SampleSkinFile("style.png")},
                     {"config/logo.png", SampleSkinFile("logo.png")}};
  for (const char* n : {"1", "2", "3", "5"}) {
    for (const char* kind : {"_n.png", "_d.png"}) {
      files[std::string("config/") + n + kind] = SampleSkinFile(std::string(n) + kind);
    }
  }
  return files;
}

std::vector<uint8_t> LauncherImage() { return ReadWholeFile(LAUNCHER_EXE); }

std::vector<uint8_t> MakeArchive(const ArchiveFiles& files) {
  ZipWriter zip;
  for (const auto& [name, data] : files) zip.AddEntry(name, std::vector<uint8_t>(data.begin(), data.end()));
  // A ZIP's directory follows its entries, so this must come after the last AddEntry.
  zip.Finish();
  return zip.Bytes();
}

bool WriteLauncher(const std::string& path, const std::vector<uint8_t>& overlay) {
  std::vector<uint8_t> image = LauncherImage();
  // Without this, a failed read would write a file holding the overlay alone.
  if (image.empty()) return false;
  image.insert(image.end(), overlay.begin(), overlay.end());
  return WriteWholeFile(path, image);
}

// extraGlobal lands right before [link1], so its last line must end in \r\n. Only one link section
// is written, whatever linkCount says.
std::string MinimalConfig(const std::string& extraGlobal, int linkCount) {
  std::string text =
      "[global]\r\ntitle=test\r\ngameheader=http://game/\r\nlinkCount=" + std::to_string(linkCount) + "\r\n" +
      extraGlobal + "[link1]\r\ntype=3\r\nx=10\r\ny=10\r\n";
  return text;
}
