// `verify`: does EXE.sig (or --sig FILE) verify over EXE with the updateKey
// that EXE itself carries? The same check a player's client makes after the
// download (VerifyUpdateSignature: OpenSSL here, BCrypt in the Windows tool
// and in the client), so "verify says good" means the signature part of an
// update will pass.

#include "build_image.h"
#include "commands.h"
#include "console_text.h"
#include "file_io.h"
#include "update/update_signature.h"

int RunVerifyCommand(const std::string& exePath, const std::string& sigPathOrEmpty, CommandOutput& output) {
  const std::string sigPath = sigPathOrEmpty.empty() ? exePath + kSignatureSuffix : sigPathOrEmpty;
  const std::string prefix = "launcher-pack verify: ";
  LoadedBuild build;
  std::string why;
  if (!LoadBuild(exePath, build, why)) {
    output.err += prefix + why + "\n";
    return kExitCannotRun;
  }
  std::vector<uint8_t> signature;
  if (!ReadFileBytes(sigPath, signature, why)) {
    output.err += prefix + sigPath + ": " + why + "\n";
    return kExitCannotRun;
  }
  const GlobalSettings& s = build.config.GetSettings();
  output.out += exePath + ":\n" + DescribeUpdateSettings(s);
  P256PublicKey key;
  if (!ParsePublicKeyText(s.updateKey, key)) {
    output.err += prefix + exePath +
                  " carries no readable updateKey: there is no key to check the signature "
                  "with\n";
    return kExitCannotRun;
  }
  P256Signature parsed;
  if (!ParseSignatureFile(signature.data(), signature.size(), parsed)) {
    output.err += prefix + sigPath + " is not a signature file (launcher-pack sign writes one)\n";
    return kExitProblems;
  }
  if (!VerifyUpdateSignature(build.image.data(), build.image.size(), s.updateKey, signature.data(),
                             signature.size())) {
    output.err += prefix + "BAD: " + sigPath + " does not verify over " + exePath +
                  " with its updateKey (fingerprint " + KeyFingerprint(s.updateKey) +
                  "): the file was changed after signing, or signed with another key\n";
    return kExitProblems;
  }
  output.out += "good: " + sigPath + " verifies over " + exePath + " with its updateKey\n";
  return kExitOk;
}
