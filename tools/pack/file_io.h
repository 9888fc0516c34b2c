#pragma once
// File access for launcher-pack. Paths are UTF-8 strings everywhere in the
// tool (the Windows entry point converts its wide command line to UTF-8), and
// are turned into std::filesystem paths here only, with u8path, so a Chinese
// folder name reaches the Windows file API as UTF-16 rather than through the
// C locale's char conversion (which fails on it). Nothing here throws: every
// filesystem call takes an error_code.
//
// The two calls that must not follow a link planted by someone else are
// system-specific (file_io_posix.cpp, file_io_win.cpp): WriteNewFile and
// IsLink.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& why);

// Writes data to a temporary file beside path, then renames it over path, so
// that an interrupted run never leaves a half-written executable under the
// final name. The temporary file is path + ".pack-tmp", or, when that name
// is taken (by a leftover, or by a link someone planted there), a name with a
// random suffix; it is always created new, never opened through whatever is
// in the way. When permissionsFrom is given, its permission bits (the
// executable bits on Linux) are copied to the result.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         const std::string* permissionsFrom, std::string& why);

enum class NewFileResult { Written, NameTaken, Failed };

struct NewFileOptions {
  const std::string* permissionsFrom = nullptr;  // POSIX: copy its rwx bits
  bool ownerOnly = false;                        // POSIX: mode 0600 whatever the umask
};

// Creates path, which must not exist, and writes size bytes to it: O_CREAT |
// O_EXCL on POSIX, CREATE_NEW on Windows, so that a file or a link already at
// path (a dangling one included) is never opened or followed: NameTaken.
// Failed (with why) for any other error; a file this call created is removed
// again when writing it fails.
NewFileResult WriteNewFile(const std::string& path, const uint8_t* data, size_t size,
                           const NewFileOptions& options, std::string& why);

// path itself is a symbolic link (POSIX), or a reparse point (Windows:
// symbolic links and junctions alike); what it points to is not looked at.
bool IsLink(const std::string& path);

bool PathIsDirectory(const std::string& path);
bool PathIsRegularFile(const std::string& path);
// Regular files below dir, as "/"-separated paths relative to dir, sorted
// byte-wise. Links (see IsLink) are neither followed nor descended into:
// they are listed in links, sorted, when links is given. False (with why)
// when dir cannot be walked. dir itself may be a link.
bool ListFilesRecursive(const std::string& dir, std::vector<std::string>& files, std::string& why,
                        std::vector<std::string>* links = nullptr);

// What the link at dir/relative points to, for a message: the target as
// written in the link ("" when it cannot be read, as for a junction), and,
// when it leads to something that exists, whether that lies inside dir.
struct LinkTarget {
  std::string written;
  bool exists = false;
  bool insideDir = false;
};
LinkTarget ReadLinkTarget(const std::string& dir, const std::string& relative);

// dir + "/" + relative, without doubling a trailing separator.
std::string JoinPath(const std::string& dir, const std::string& relative);
