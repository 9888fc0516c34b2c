// Files and folders for the update tests. Paths are bytes in the system code
// page (936 in our Wine runs), as the code under test takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh, empty folder for one test beside this executable:
// "work\<name> 测试 目录", so every path holds a space and double-byte
// characters. Folders a previous run left inside it are emptied too.
std::string ScratchDir(const std::string& name);

// The names of the files (not folders) directly in `dir`, sorted.
std::vector<std::string> FileNames(const std::string& dir);

bool FileExists(const std::string& path);
bool ReadBytes(const std::string& path, Bytes& out);
bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes AsBytes(const std::string& text);
std::string AsText(const Bytes& bytes);

// `size` bytes in which every byte value occurs, CR LF, LF, NUL and 0x1A
// among them (bytes a text-mode reader or writer would change).
std::string PatternBody(size_t size, unsigned seed = 1);

// A file of the fixtures folder beside this executable.
Bytes Fixture(const std::string& name);

// This executable's full path, system code page.
std::string OwnPath();
