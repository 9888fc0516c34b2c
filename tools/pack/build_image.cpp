/*
 * Reads the executable of another build in stages and turns parts of it into text for the
 * operator. Loading fills one LoadedBuild in a fixed order, bytes first, then executable layout,
 * then configuration, and stops at the first stage that fails. The text half works from the
 * settings and the update key alone, so it needs no loaded image.
 */
#include "build_image.h"

#include "console_text.h"
#include "file_io.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

namespace {

std::string Trimmed(const std::string& text) {
  const char* const kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

// On failure build may be partly filled, so callers use it only after true. Each message starts
// with the path.
bool LoadBuild(const std::string& path, LoadedBuild& build, std::string& why) {
  if (!ReadFileBytes(path, build.image, why)) {
    why = path + ": " + why;
    return false;
  }
  if (!ReadExecutableInfo(build.image.data(), build.image.size(), build.exe, why)) {
    why = path + ": " + why;
    return false;
  }
  // The configuration keeps pointing into build.image, so those bytes must not be resized or
  // replaced while it is in use.
  if (!build.config.LoadBuildImage(build.image.data(), build.image.size())) {
    why = path +
          ": its skin archive or cg.txt cannot be read as the launcher reads them "
          "(see launcher-pack list)";
    return false;
  }
  return true;
}

std::string KeyFingerprint(const std::string& publicKeyText) {
  const std::string key = Trimmed(publicKeyText);
  std::array<uint8_t, 32> digest{};
  if (key.empty() || !Sha256(reinterpret_cast<const uint8_t*>(key.data()), key.size(), digest))
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  // Eight digest bytes give 16 digits, high half first: 0xa3 becomes "a3".
  for (size_t i = 0; i < 8; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string DescribeUpdateSettings(const GlobalSettings& s) {
  std::string out;
  if (s.server.empty()) {
    out += "  update:      none (no server= in [global]: the launcher never updates itself)\n";
  } else {
    out += "  update:      server " + DisplayGbk(s.server) + ", port " + std::to_string(s.port) + "\n";
    out += "  version URL: " + DisplayGbk(BuildServerUrl(s.server, s.port, s.versionUrl)) + "\n";
    out += "  build URL:   " + DisplayGbk(BuildServerUrl(s.server, s.port, s.exeUrl)) + " (and " +
           kSignatureSuffix + ")\n";
  }
  out += "  version:     " + DisplayGbk(s.version) + "\n";
  P256PublicKey key;
  // An empty key is told apart before parsing, so that a missing key and a malformed one get
  // different messages.
  if (s.updateKey.empty()) {
    out += "  updateKey:   none (every downloaded build is refused)\n";
  } else if (!ParsePublicKeyText(s.updateKey, key)) {
    out += "  updateKey:   unreadable (every downloaded build is refused)\n";
  } else {
    out += "  updateKey:   fingerprint " + KeyFingerprint(s.updateKey) + "\n";
  }
  return out;
}
