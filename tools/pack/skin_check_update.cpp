// Findings about the update settings of [global]. A mistake there cannot be
// mended afterwards: the builds already with players fetch from the server,
// paths and key that they carry. So `check` says what the launcher will make
// of them, through the launcher's own BuildServerUrl and ParseVersion.

#include <string>

#include "config/config_layout.h"
#include "key_check.h"
#include "skin_check_internal.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

namespace {

constexpr const char kNeverUpdates[] = "this build will never update";
constexpr size_t kPointBytes = sizeof(P256PublicKey);

int LineOfGlobal(const SkinCheckContext& ctx, const char* key) { return ctx.LineOf(kGlobalSection, key); }

bool StartsWithNoCase(const std::string& text, const std::string& lowerPrefix) {
  return AsciiLower(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

// Why the text is not a key of the documented form, "" when it is one.
std::string KeyFormProblem(const std::string& text) {
  P256PublicKey key;
  if (ParsePublicKeyText(text, key)) return std::string();
  if (text.compare(0, sizeof(kPublicKeyPrefix) - 1, kPublicKeyPrefix) != 0)
    return "it does not start with \"" + std::string(kPublicKeyPrefix) + "\"";
  std::vector<uint8_t> bytes;
  if (!Base64Decode(text.substr(sizeof(kPublicKeyPrefix) - 1), bytes))
    return "what follows \"" + std::string(kPublicKeyPrefix) + "\" is not base64";
  std::string why = "it holds " + std::to_string(bytes.size()) + " bytes, not the " +
                    std::to_string(kPointBytes) + " of a P-256 point (X and Y, 32 bytes each)";
  if (bytes.size() == kPointBytes + 1 && bytes[0] == 0x04)
    why += "; it looks like the point with its leading 04 byte, which the launcher does not take";
  return why;
}

void CheckUpdateKey(SkinCheckContext& ctx, const std::string& text) {
  if (text.empty()) return;
  std::string why = KeyFormProblem(text);
  if (why.empty()) {
    P256PublicKey key;
    ParsePublicKeyText(text, key);
    if (CheckP256Point(key) != PointCheck::NotOnCurve) return;
    why = "it is not a point on the P-256 curve, so no signature verifies with it";
  }
  ctx.ConfigFinding(Severity::Error, LineOfGlobal(ctx, "updateKey"),
                    "updateKey is not a key the launcher can use: " + why + "; " + kNeverUpdates +
                        ". Write the line launcher-pack keygen printed: updateKey=P256: and 88 "
                        "base64 characters");
}

// The server may name no scheme, http:// or https://, the two the launcher
// speaks (https with the system's certificate validation).
void CheckServer(SkinCheckContext& ctx, const GlobalSettings& s) {
  const size_t scheme = s.server.find("://");
  if (scheme == std::string::npos || StartsWithNoCase(s.server, "http://") || IsHttpsServer(s.server)) return;
  const std::string host = s.server.substr(scheme + 3);
  ctx.ConfigFinding(Severity::Error, LineOfGlobal(ctx, "server"),
                    "server = " + ShowValue(s.server) + ": " + AsciiLower(s.server.substr(0, scheme)) +
                        ":// is not supported, the launcher fetches updates over http or https only "
                        "(write https://" +
                        host + ", http://" + host + " or the host alone, " + host +
                        "); as written it would fetch " +
                        Quoted(BuildServerUrl(s.server, s.port, s.versionUrl)));
}

void CheckPath(SkinCheckContext& ctx, const GlobalSettings& s, const char* key, const std::string& path,
               const char* example) {
  if (!path.empty() && path[0] == '/') return;
  const std::string what = path.empty()
                               ? std::string(key) + " is empty"
                               : std::string(key) + " = " + ShowValue(path) + " does not start with '/'";
  ctx.ConfigFinding(Severity::Error, LineOfGlobal(ctx, key),
                    what + ": the launcher would fetch " + Quoted(BuildServerUrl(s.server, s.port, path)) +
                        "; write the path from the server's root, e.g. " + example);
}

bool IsDecimalPart(const std::string& part) {
  // Nine digits at most: longer ones are clamped by the reader.
  return !part.empty() && part.size() <= 9 && part.find_first_not_of("0123456789") == std::string::npos;
}

void CheckVersion(SkinCheckContext& ctx, const std::string& version) {
  const size_t dot = version.find('.');
  if (dot != std::string::npos && IsDecimalPart(version.substr(0, dot)) &&
      IsDecimalPart(version.substr(dot + 1)))
    return;
  const UpdateVersion read = ParseVersion(version);
  const std::string what = version.empty() ? "version is empty" : "version = " + ShowValue(version);
  ctx.ConfigFinding(Severity::Error, LineOfGlobal(ctx, "version"),
                    what +
                        ", not of the form major.minor (two decimal numbers, e.g. 1.3): the "
                        "launcher reads it as " +
                        std::to_string(read.major) + "." + std::to_string(read.minor) +
                        " and compares that with the version file");
}

// The settings of one build, as the launcher reads them.
void CheckOneBuild(SkinCheckContext& ctx) {
  const GlobalSettings& s = ctx.config.GetSettings();
  CheckUpdateKey(ctx, s.updateKey);
  // Without a server the launcher never asks for an update, and the other
  // settings are not used.
  if (s.server.empty()) return;
  if (s.updateKey.empty()) {
    ctx.ConfigFinding(Severity::Warning, LineOfGlobal(ctx, "server"),
                      "server is set but updateKey is not: " + std::string(kNeverUpdates) +
                          " (it installs only updates signed for its updateKey, and a build "
                          "already with players cannot be given one); add the updateKey= line "
                          "that launcher-pack keygen prints");
  }
  CheckServer(ctx, s);
  CheckPath(ctx, s, "versionUrl", s.versionUrl, "/update/version.txt");
  CheckPath(ctx, s, "exeUrl", s.exeUrl, "/update/MyGame.exe");
  CheckVersion(ctx, s.version);
}

bool HasSystemKeys(const CgScan& scan) {
  for (const CgLine& e : scan.entries) {
    std::string base, suffix;
    ClientSystem system;
    if (e.section == kGlobalSection && SplitSystemKey(e.key, base, suffix) &&
        SystemOfSuffix(suffix, system) && !PerSystemKeyNamed(base).empty())
      return true;
  }
  return false;
}

// The findings of one system's build, judged on cg.txt as pack writes it for
// that system (its lines keep their numbers).
CheckReport CheckBuildOf(const SkinCheckContext& ctx, ClientSystem system) {
  CheckReport report;
  SkinCheckContext build(report);
  build.configPath = ctx.configPath;
  build.configBytes = ResolveSystemKeys(ctx.configBytes, system).text;
  ScanCgText(build.configBytes, build.scan);
  if (build.config.LoadConfigData(reinterpret_cast<const char*>(build.configBytes.data()),
                                  build.configBytes.size())) {
    build.config.ParseConfig();  // the settings are read whatever linkCount says
    CheckOneBuild(build);
  }
  return report;
}

bool SameFinding(const Diagnostic& a, const Diagnostic& b) {
  return a.severity == b.severity && a.line == b.line && a.message == b.message;
}

}  // namespace

void CheckUpdateSettings(SkinCheckContext& ctx) {
  if (!HasSystemKeys(ctx.scan)) {
    CheckOneBuild(ctx);
    return;
  }
  // Both builds come from this folder: what holds for both is said once,
  // what holds for one says for which.
  const CheckReport forWindows = CheckBuildOf(ctx, ClientSystem::Windows);
  const CheckReport forLinux = CheckBuildOf(ctx, ClientSystem::Linux);
  const auto contains = [](const CheckReport& r, const Diagnostic& d) {
    for (const Diagnostic& other : r.diagnostics)
      if (SameFinding(other, d)) return true;
    return false;
  };
  for (const Diagnostic& d : forWindows.diagnostics)
    ctx.ConfigFinding(d.severity, d.line,
                      d.message + (contains(forLinux, d) ? "" : " (in the Windows build)"));
  for (const Diagnostic& d : forLinux.diagnostics)
    if (!contains(forWindows, d)) ctx.ConfigFinding(d.severity, d.line, d.message + " (in the Linux build)");
}
