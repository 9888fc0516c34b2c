#pragma once
// File access for launcher-pack. Paths are UTF-8 strings everywhere in the
// tool (the Windows entry point converts its wide command line to UTF-8), and
// are turned into std::filesystem paths here only, with u8path, so a Chinese
// folder name reaches the Windows file API as UTF-16 rather than through the
// C locale's char conversion (which fails on it). Nothing here throws: every
// filesystem call takes an error_code.

#include <cstdint>
#include <string>
#include <vector>

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& why);

// Writes data to a temporary file beside path, then renames it over path, so
// that an interrupted run never leaves a half-written executable under the
// final name. When permissionsFrom is given, its permission bits (the
// executable bits on Linux) are copied to the result.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         const std::string* permissionsFrom, std::string& why);

bool PathIsDirectory(const std::string& path);
bool PathIsRegularFile(const std::string& path);
// Regular files below dir, as "/"-separated paths relative to dir, sorted
// byte-wise. False (with why) when dir cannot be walked.
bool ListFilesRecursive(const std::string& dir, std::vector<std::string>& files, std::string& why);

// dir + "/" + relative, without doubling a trailing separator.
std::string JoinPath(const std::string& dir, const std::string& relative);
