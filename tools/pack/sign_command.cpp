// keygen and sign: arguments, files and the comparison with the build's
// updateKey. The cryptography is the tool's own (signing_key.h): OpenSSL in
// the native tool, BCrypt in the Windows tool, writing the same files.
#include "sign_command.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "file_io.h"
#include "signing_key.h"
#include "update/update_signature.h"

namespace {

// A key file is a few hundred bytes; refuse to slurp anything much larger.
constexpr size_t kMaxKeyFileBytes = 64 * 1024;

void Wipe(std::string& text) {
  volatile char* p = &text[0];
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

void Fail(const char* command, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", command, what.c_str());
}

bool IsHelp(const char* arg) { return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0; }

const char kKeygenUsage[] = "usage: launcher-pack keygen KEYFILE\n";
const char kSignUsage[] = "usage: launcher-pack sign FILE --key KEYFILE [--force]\n";

// Players' clients verify a download with the updateKey of the build they
// run, which the operator keeps from build to build, so the build being
// signed carries that key too. A signing key whose public half differs from
// the build's own updateKey is almost always the wrong key file: every client
// would refuse the download, and the operator would only hear of it from
// players. True when signing may go on; a file that is no packed build (or
// carries no key) is only warned about: there is nothing to compare with.
bool KeyMatchesBuild(const std::string& filePath, const std::vector<uint8_t>& data,
                     const P256PublicKey& signingKey, bool force) {
  LauncherConfig config;
  const std::string signingText = FormatPublicKeyText(signingKey);
  if (!config.LoadBuildImage(data.data(), data.size())) {
    std::fprintf(stderr,
                 "sign: warning: %s is no packed launcher (no readable skin archive); "
                 "the key is not compared with one\n",
                 filePath.c_str());
    return true;
  }
  const std::string& buildKeyText = config.GetSettings().updateKey;
  P256PublicKey buildKey;
  if (buildKeyText.empty()) {
    std::fprintf(stderr,
                 "sign: warning: %s carries no updateKey: its players' clients will refuse "
                 "every later update\n",
                 filePath.c_str());
    return true;
  }
  if (ParsePublicKeyText(buildKeyText, buildKey) && buildKey == signingKey) return true;
  std::fprintf(stderr,
               "sign: %s%s carries updateKey=%s\n  but the key file's public half is "
               "updateKey=%s\n",
               force ? "warning: " : "", filePath.c_str(), buildKeyText.c_str(), signingText.c_str());
  if (force) return true;
  std::fprintf(stderr,
               "sign: refusing: sign with the key whose public half is in the build's cg.txt, or "
               "pack the build with this key's updateKey line (--force signs anyway)\n");
  return false;
}

}  // namespace

SecretText::~SecretText() {
  if (!text.empty()) Wipe(text);
}

bool ReadKeyFile(const std::string& path, SecretText& key, P256PublicKey& point, std::string& why) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, why)) {
    why = path + ": " + why;
    return false;
  }
  key.text.assign(bytes.begin(), bytes.end());
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  if (key.text.size() > kMaxKeyFileBytes) {
    why = path + ": too large for a key file";
    return false;
  }
  if (!SigningKeyPublicHalf(key.text, point, why)) {
    why = path + ": " + why;
    return false;
  }
  return true;
}

int RunKeygen(int argc, char** argv) {
  const char* const kCommand = "keygen";
  if (argc == 2 && IsHelp(argv[1])) {
    std::fputs(kKeygenUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fputs(kKeygenUsage, stderr);
    return 2;
  }
  const std::string keyPath = argv[1];
  const std::string publicPath = keyPath + ".pub";
  for (const std::string& path : {keyPath, publicPath}) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::u8path(path), ignored)) {
      Fail(kCommand, path + " already exists; not replacing it");
      return 1;
    }
  }

  SecretText pem;
  P256PublicKey point;
  std::string why;
  if (!GenerateSigningKey(pem.text, point, why)) {
    Fail(kCommand, why);
    return 1;
  }
  NewFileOptions ownerOnly;
  ownerOnly.ownerOnly = true;
  switch (WriteNewFile(keyPath, reinterpret_cast<const uint8_t*>(pem.text.data()), pem.text.size(), ownerOnly,
                       why)) {
    case NewFileResult::Written:
      break;
    case NewFileResult::NameTaken:  // appeared since the check above
      Fail(kCommand, keyPath + " already exists; not replacing it");
      return 1;
    case NewFileResult::Failed:
      Fail(kCommand, why);
      return 1;
  }

  const std::string publicText = FormatPublicKeyText(point);
  const std::string publicLine = publicText + "\n";
  if (!WriteFileAtomically(publicPath, std::vector<uint8_t>(publicLine.begin(), publicLine.end()), nullptr,
                           why)) {
    // The private key is useless without anyone knowing its public half;
    // remove it so that a retry starts clean.
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(keyPath), ignored);
    Fail(kCommand, publicPath + ": " + why);
    return 1;
  }
  std::printf("private key: %s (keep it secret; it signs updates)\n", keyPath.c_str());
  std::printf("public key:  %s\n", publicPath.c_str());
  std::printf(
      "add this line to [global] of the skin folder's cg.txt, so that every build you pack "
      "carries it:\nupdateKey=%s\n",
      publicText.c_str());
  return 0;
}

int RunSign(int argc, char** argv) {
  const char* const kCommand = "sign";
  std::string filePath;
  std::string keyPath;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (IsHelp(arg)) {
      std::fputs(kSignUsage, stdout);
      return 0;
    }
    if (std::strcmp(arg, "--key") == 0 && i + 1 < argc && keyPath.empty()) {
      keyPath = argv[++i];
    } else if (std::strncmp(arg, "--key=", 6) == 0 && keyPath.empty()) {
      keyPath = arg + 6;
    } else if (std::strcmp(arg, "--force") == 0) {
      force = true;
    } else if (arg[0] != '-' && filePath.empty()) {
      filePath = arg;
    } else {
      std::fputs(kSignUsage, stderr);
      return 2;
    }
  }
  if (filePath.empty() || keyPath.empty()) {
    std::fputs(kSignUsage, stderr);
    return 2;
  }

  std::string why;
  SecretText key;
  P256PublicKey point;
  if (!ReadKeyFile(keyPath, key, point, why)) {
    Fail(kCommand, why);
    return 1;
  }
  std::vector<uint8_t> data;
  if (!ReadFileBytes(filePath, data, why)) {
    Fail(kCommand, filePath + ": " + why);
    return 1;
  }
  if (!KeyMatchesBuild(filePath, data, point, force)) return 1;
  P256Signature signature;
  if (!SignWithKeyFile(key.text, data, signature, why)) {
    Fail(kCommand, why);
    return 1;
  }
  const std::string sigPath = filePath + kSignatureSuffix;
  const std::string sigText = FormatSignatureFile(signature);
  if (!WriteFileAtomically(sigPath, std::vector<uint8_t>(sigText.begin(), sigText.end()), nullptr, why)) {
    Fail(kCommand, why);
    return 1;
  }
  std::printf("wrote %s\nsigned with updateKey=%s\n", sigPath.c_str(), FormatPublicKeyText(point).c_str());
  return 0;
}
