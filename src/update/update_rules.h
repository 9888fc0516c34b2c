// The self-update's rules that need no system: where files live on the
// update server and on disk, what the version file says and when the
// server's version counts as newer. The worker thread (Win32) does the
// transfers and file access and asks these functions for every decision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "update/http_rules.h"

// "http://" + server + ":" + port + path, or server unchanged in front when
// it already starts with "http://" or "https://" in any letter case. Nothing
// is escaped or normalised and the port is always written. An empty server
// gives "".
std::string BuildServerUrl(const std::string& server, int32_t port, const std::string& path);

// Whether server starts with "https://" in any letter case: the update is
// then fetched over TLS, with the system's certificate validation.
bool IsHttpsServer(const std::string& server);
// The port when cg.txt has no port line: 443 for an https server, else 80.
int32_t DefaultServerPort(const std::string& server);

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

// Whether a version file's first line starts as the operator meant it:
// decimal digits, '.', decimal digits (at most nine each); what follows the
// second number is ignored, as ParseVersion ignores it. "v1.1" or a line
// behind a byte-order mark reads as major 0, so no build of 1.0 or later
// would ever see an update in it: the dry run and the update log name that.
bool IsMajorMinorLine(const std::string& line);

// Newer exactly when the major is greater, or the majors are equal and the
// minor is greater. Anything after the minor is never looked at.
bool IsNewerVersion(const UpdateVersion& local, const UpdateVersion& server);

// What the update does with a downloaded build whose signature is good. A
// signature proves who made a build, not that it is the one announced now:
// an old release, validly signed, could be served again (by mistake or by
// whoever controls the server), and installing it would take players back
// to a version with known faults; a build whose own version is not the
// announced one would update itself again at every start. So a build is
// installed only when its own cg.txt version is newer than the running
// build's and equal to the announced one, both as (major, minor).
enum class BuildVerdict {
  Install,
  NotNewer,      // the build's version is the running one or older
  NotAnnounced,  // newer, but not the version the server announced
  Unreadable,    // no appended archive, no cg.txt, or a start-up would stop on it
};
// The rule itself; `downloaded` is null when the build's version could not be
// read.
BuildVerdict JudgeBuildVersion(const UpdateVersion& running, const UpdateVersion& announced,
                               const UpdateVersion* downloaded);
// The whole decision over a downloaded executable file (image, size): its
// configuration is read with the start-up code (LauncherConfig::LoadBuildImage)
// and its version judged against the running version text and the version
// file's first line.
// `version` (may be null) receives the build's own version when it could be
// read (any verdict but Unreadable).
BuildVerdict JudgeDownloadedBuild(const std::string& runningVersion, const std::string& announcedLine,
                                  const uint8_t* image, size_t size, UpdateVersion* version = nullptr);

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

// Local path of a download: workDir + separator + tickText +
// UrlFileName(urlPath); the separator is '\\' for Windows paths and '/' for
// the Linux client's (where a backslash is an ordinary character of a name).
// False when it would not fit in kMaxPathBytes; the caller then treats the
// step as a failed download rather than write somewhere unexpected.
bool BuildDownloadPath(const std::string& workDir, const std::string& tickText, const std::string& urlPath,
                       std::string& out, char separator = '\\');
