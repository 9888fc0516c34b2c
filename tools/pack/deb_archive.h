#pragma once
// The three formats a Debian package is made of, written in memory so that
// `deb` needs neither dpkg-deb nor tar on the operator's machine (the tool
// runs on Windows too): a tar archive (POSIX ustar, every entry owned by
// root), gzip around it, and the ar archive that holds the two tarballs.
// All three are deliberately plain: no extensions dpkg would have to know.

#include <cstdint>
#include <string>
#include <vector>

struct TarEntry {
  std::string path;  // "./usr/bin/game"; a folder ends with '/'
  uint32_t mode = 0644;
  std::vector<uint8_t> data;  // empty for folders
};

// The ustar archive of entries, in the given order, with the end-of-archive
// blocks. False when a path does not fit ustar's name fields (100 bytes, or
// a 155-byte prefix and a 100-byte name split at a '/').
bool BuildTar(const std::vector<TarEntry>& entries, int64_t mtime, std::vector<uint8_t>& out);

// gzip (RFC 1952) of data at level 9, with no name and no time in the
// header and Unix as its system, so the same input gives the same bytes on
// every system the tool runs on.
bool Gzip(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);

struct ArMember {
  std::string name;  // at most 16 bytes
  std::vector<uint8_t> data;
};

// The common ar format ("!<arch>\n", 60-byte headers, members padded to an
// even length), as dpkg reads it; mode 100644, owner 0.
std::vector<uint8_t> BuildAr(const std::vector<ArMember>& members, int64_t mtime);

// MD5 of data, in lower-case hexadecimal (the md5sums file of a package).
std::string Md5Hex(const std::vector<uint8_t>& data);
