#include "net_test_support.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/text_win.h"

namespace {

std::string OwnDir() {
  const std::string path = OwnPath();
  return path.substr(0, path.find_last_of('\\'));
}

// Removes everything inside dir, folders included (they are test leftovers
// such as a folder standing in the way of a file).
void EmptyFolder(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    // Without this the recursion would enter the folder itself and its parent, and delete there
    // too.
    if (name == "." || name == "..") continue;
    const std::string path = dir + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      EmptyFolder(path);
      // RemoveDirectoryA takes only an empty folder, so the contents go first.
      RemoveDirectoryA(path.c_str());
    } else {
      DeleteFileA(path.c_str());
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

}  // namespace

std::string OwnPath() {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

std::string ScratchDir(const std::string& name) {
  const std::string work = OwnDir() + "\\work";
  // Fails harmlessly when the folder is left from an earlier run; EmptyFolder then clears the one
  // below it.
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string dir = work + "\\" + name + WideToAnsi(L" \u6D4B\u8BD5 \u76EE\u5F55");
  CreateDirectoryA(dir.c_str(), nullptr);
  EmptyFolder(dir);
  return dir;
}

std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  // The file system sets the order of the search, so sorting makes the result predictable. A
  // missing folder gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

bool FileExists(const std::string& path) {
  // True for folders as well as files.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReadBytes(const std::string& path, Bytes& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out what is still buffered, so its result counts too; it comes first so that the
  // file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string PatternBody(size_t size, unsigned seed) {
  static const char kTricky[] = {'\r', '\n', '\n', '\0', '\x1a', '\r'};
  std::string body(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    // Each run of 97 bytes starts with the six of kTricky: 97 to 102 come from the table, 103 from
    // the generator. The same size and seed give the same body.
    body[i] = (i % 97 < sizeof(kTricky)) ? kTricky[i % 97] : static_cast<char>(state >> 24);
  }
  return body;
}

Bytes Fixture(const std::string& name) {
  // A fixture that cannot be opened comes back empty, so callers check the size.
  Bytes bytes;
  ReadBytes(OwnDir() + "\\fixtures\\" + name, bytes);
  return bytes;
}
