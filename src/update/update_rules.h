// The self-update's rules that need no system: where files live on the
// update server and on disk, what the version file says and when the
// server's version counts as newer. The worker thread (Win32) does the
// transfers and file access and asks these functions for every decision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "http://" + server + ":" + port + path, or server unchanged in front when
// it already starts with "http://" in any letter case. Nothing is escaped or
// normalised and the port is always written. An empty server gives "".
std::string BuildServerUrl(const std::string& server, int32_t port, const std::string& path);

// The part of a URL path after its last '/' or '\' (byte by byte); the whole
// path when it has neither.
std::string UrlFileName(const std::string& path);

struct UpdateVersion {
  int32_t major = 0;
  int32_t minor = 0;
};

// "major.minor[.anything]": the text is split at '.', runs of dots count as
// one separator and dots at either end make no part, so "1..2" and ".1.2."
// both read 1.2. Each part is read like a C decimal: leading white space, an
// optional sign, digits up to the first other byte; no digits read 0, values
// beyond the int32 range are clamped. A missing part reads 0.
UpdateVersion ParseVersion(const std::string& text);

// Newer exactly when the major is greater, or the majors are equal and the
// minor is greater. Anything after the minor is never looked at.
bool IsNewerVersion(const UpdateVersion& local, const UpdateVersion& server);

// The version file's first line. Only the first kVersionLineLimit bytes of the
// file are looked at (callers need not read more); the line ends at the first
// CR or LF among them, neither included, or where those bytes end. A NUL byte
// ends it too: the version is text, and a reader of C strings stops there.
constexpr size_t kVersionLineLimit = 126;
std::string ReadFirstLine(const char* data, size_t size);

// The tick count that makes one run's download names unique, as the signed
// 32-bit decimal: counts of 2^31 ms and more (after 24.8 days) read negative.
std::string TickCountText(uint32_t ticks);

// Paths are built for buffers of kMaxPathBytes including the terminator.
constexpr size_t kMaxPathBytes = 260;

// Local path of a download: workDir + "\" + tickText + UrlFileName(urlPath).
// False when it would not fit in kMaxPathBytes; the caller then treats the
// step as a failed download rather than write somewhere unexpected.
bool BuildDownloadPath(const std::string& workDir, const std::string& tickText,
                       const std::string& urlPath, std::string& out);
