#include "update/update_rules.h"

#include <utility>

#include "config/launcher_config.h"
#include "config/text_field.h"

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& text, const char* lowerPrefix) {
  size_t i = 0;
  for (; lowerPrefix[i] != '\0'; ++i) {
    if (i >= text.size() || AsciiLower(text[i]) != lowerPrefix[i]) {
      return false;
    }
  }
  return true;
}

bool StartsWithHttpScheme(const std::string& text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

}  // namespace

std::string BuildServerUrl(const std::string& server, int32_t port, const std::string& path) {
  if (server.empty()) {
    return std::string();
  }
  std::string url = StartsWithHttpScheme(server) ? std::string() : std::string("http://");
  url += server;
  url += ':';
  url += std::to_string(port);
  // Nothing is put between port and path, so the path must bring its own leading '/'.
  url += path;
  return url;
}

bool IsHttpsServer(const std::string& server) { return StartsWithNoCase(server, "https://"); }

int32_t DefaultServerPort(const std::string& server) { return IsHttpsServer(server) ? 443 : 80; }

std::string UrlFileName(const std::string& path) {
  const size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

UpdateVersion ParseVersion(const std::string& text) {
  UpdateVersion version;
  int found = 0;
  size_t pos = 0;
  while (found < 2) {
    // Skips the dot the previous part ended at. In "1.2.9" the first pass takes "1" and leaves pos
    // on the dot at 1; the second starts at 2 and takes "2"; the loop then ends with "9" unread.
    const size_t begin = text.find_first_not_of('.', pos);
    if (begin == std::string::npos) {
      break;
    }
    size_t end = text.find('.', begin);
    if (end == std::string::npos) {
      end = text.size();
    }
    const int32_t value = ParseDecimal(std::string_view(text).substr(begin, end - begin));
    if (found == 0) {
      version.major = value;
    } else {
      version.minor = value;
    }
    ++found;
    pos = end;
  }
  return version;
}

bool IsMajorMinorLine(const std::string& line) {
  size_t at = 0;
  for (int part = 0; part < 2; ++part) {
    const size_t begin = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == begin || at - begin > 9) return false;
    if (part == 0) {
      if (at >= line.size() || line[at] != '.') return false;
      ++at;
    }
  }
  return true;
}

bool IsNewerVersion(const UpdateVersion& local, const UpdateVersion& server) {
  if (local.major != server.major) {
    return local.major < server.major;
  }
  return local.minor < server.minor;
}

BuildVerdict JudgeBuildVersion(const UpdateVersion& running, const UpdateVersion& announced,
                               const UpdateVersion* downloaded) {
  if (downloaded == nullptr) return BuildVerdict::Unreadable;
  // Tested before the announced version, so it decides when both fail: running 1.5 and announced
  // 1.7, a 1.4 build gives NotNewer and a 1.6 build NotAnnounced.
  if (!IsNewerVersion(running, *downloaded)) return BuildVerdict::NotNewer;
  if (downloaded->major != announced.major || downloaded->minor != announced.minor) {
    return BuildVerdict::NotAnnounced;
  }
  return BuildVerdict::Install;
}

BuildVerdict JudgeDownloadedBuild(const std::string& runningVersion, const std::string& announcedLine,
                                  const uint8_t* image, size_t size, UpdateVersion* version) {
  // No failure reporter: another build's faults are nobody's message box.
  LauncherConfig build;
  UpdateVersion downloaded;
  const bool readable = image != nullptr && build.LoadBuildImage(image, size);
  if (readable) downloaded = ParseVersion(build.GetSettings().version);
  if (readable && version) *version = downloaded;
  return JudgeBuildVersion(ParseVersion(runningVersion), ParseVersion(announcedLine),
                           readable ? &downloaded : nullptr);
}

std::string ReadFirstLine(const char* data, size_t size) {
  if (data == nullptr) {
    return std::string();
  }
  const size_t window = size < kVersionLineLimit ? size : kVersionLineLimit;
  size_t length = 0;
  while (length < window && data[length] != '\r' && data[length] != '\n' && data[length] != '\0') {
    ++length;
  }
  return std::string(data, length);
}

std::string TickCountText(uint32_t ticks) { return std::to_string(static_cast<int32_t>(ticks)); }

bool BuildDownloadPath(const std::string& workDir, const std::string& tickText, const std::string& urlPath,
                       std::string& out, char separator) {
  std::string path = workDir + separator + tickText + UrlFileName(urlPath);
  if (path.size() + 1 > kMaxPathBytes) {
    return false;
  }
  out = std::move(path);
  return true;
}
