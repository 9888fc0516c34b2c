// keygen and sign over OpenSSL 3's EVP interface. OpenSSL writes ECDSA
// signatures as DER; the client's BCrypt wants r || s as two 32-byte
// big-endian numbers, so the DER is taken apart here and the signature file
// holds the raw form only.
#include "sign_command.h"

#include <cstdio>

#ifdef _WIN32

int RunKeygen(int, char**) {
  std::fprintf(stderr, "keygen: only available in the Linux build of launcher-pack\n");
  return 1;
}

int RunSign(int, char**) {
  std::fprintf(stderr, "sign: only available in the Linux build of launcher-pack\n");
  return 1;
}

#else

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "file_io.h"
#include "update/update_signature.h"

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct BioFree {
  void operator()(BIO* p) const { BIO_free(p); }
};
struct EcdsaSigFree {
  void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using EcdsaSigPtr = std::unique_ptr<ECDSA_SIG, EcdsaSigFree>;

// A key file is a few hundred bytes; refuse to slurp anything much larger.
constexpr size_t kMaxKeyFileBytes = 64 * 1024;

// The private key's bytes, wiped when no longer needed.
struct SecretBytes {
  std::vector<uint8_t> bytes;
  ~SecretBytes() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

void Fail(const char* command, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", command, what.c_str());
}

// OpenSSL's queued error, for a message; "" when there is none.
std::string OpenSslReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string();
  char text[256];
  ERR_error_string_n(code, text, sizeof(text));
  return std::string(" (") + text + ")";
}

// Never prompt: an encrypted key simply fails to load.
int NoPassphrase(char*, int, int, void*) { return 0; }

bool IsP256Key(EVP_PKEY* key) {
  if (!EVP_PKEY_is_a(key, "EC")) return false;
  char group[64] = {};
  size_t length = 0;
  if (!EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof(group), &length)) {
    return false;
  }
  return std::strcmp(group, SN_X9_62_prime256v1) == 0 || std::strcmp(group, "P-256") == 0;
}

// The point's coordinates, whatever encoding the key file chose for it (a
// key made elsewhere may store the point compressed).
bool PublicKeyOf(EVP_PKEY* key, P256PublicKey& out) {
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  const int half = static_cast<int>(out.size() / 2);
  const bool ok = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
                  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1 &&
                  BN_bn2binpad(x, out.data(), half) == half &&
                  BN_bn2binpad(y, out.data() + half, half) == half;
  BN_free(x);
  BN_free(y);
  return ok;
}

bool LoadPrivateKey(const std::string& path, PkeyPtr& key, std::string& why) {
  SecretBytes pem;
  if (!ReadFileBytes(path, pem.bytes, why)) {
    why = path + ": " + why;
    return false;
  }
  if (pem.bytes.size() > kMaxKeyFileBytes) {
    why = path + ": too large for a key file";
    return false;
  }
  BioPtr bio(BIO_new_mem_buf(pem.bytes.data(), static_cast<int>(pem.bytes.size())));
  if (!bio) {
    why = "out of memory";
    return false;
  }
  key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr));
  if (!key) {
    why = path + ": not an unencrypted PEM private key" + OpenSslReason();
    return false;
  }
  if (!IsP256Key(key.get())) {
    why = path + ": not an ECDSA P-256 key";
    return false;
  }
  return true;
}

bool SignBytes(EVP_PKEY* key, const std::vector<uint8_t>& data, P256Signature& out, std::string& why) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  // P-256 DER signatures are at most 72 bytes; EVP_PKEY_get_size gives the
  // bound for this key.
  std::vector<uint8_t> der(static_cast<size_t>(EVP_PKEY_get_size(key)));
  size_t derLength = der.size();
  static const uint8_t kNothing = 0;  // data() of an empty vector may be null
  const uint8_t* bytes = data.empty() ? &kNothing : data.data();
  if (!ctx || der.empty() || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), der.data(), &derLength, bytes, data.size()) != 1) {
    why = "signing failed" + OpenSslReason();
    return false;
  }
  const unsigned char* p = der.data();
  EcdsaSigPtr sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derLength)));
  if (!sig) {
    why = "unexpected signature encoding" + OpenSslReason();
    return false;
  }
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  ECDSA_SIG_get0(sig.get(), &r, &s);
  const int half = static_cast<int>(out.size() / 2);
  if (BN_bn2binpad(r, out.data(), half) != half || BN_bn2binpad(s, out.data() + half, half) != half) {
    why = "signature numbers out of range";
    return false;
  }
  return true;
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

  PkeyPtr key(EVP_EC_gen(SN_X9_62_prime256v1));
  P256PublicKey point;
  if (!key || !PublicKeyOf(key.get(), point)) {
    Fail(kCommand, "key generation failed" + OpenSslReason());
    return 1;
  }
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    Fail(kCommand, "cannot encode the private key" + OpenSslReason());
    return 1;
  }
  char* pem = nullptr;
  const long pemLength = BIO_get_mem_data(bio.get(), &pem);
  std::string why;
  if (pemLength <= 0) {
    Fail(kCommand, "cannot encode the private key");
    return 1;
  }
  NewFileOptions ownerOnly;
  ownerOnly.ownerOnly = true;
  switch (WriteNewFile(keyPath, reinterpret_cast<const uint8_t*>(pem), static_cast<size_t>(pemLength),
                       ownerOnly, why)) {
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
    ::unlink(keyPath.c_str());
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
  PkeyPtr key;
  if (!LoadPrivateKey(keyPath, key, why)) {
    Fail(kCommand, why);
    return 1;
  }
  P256PublicKey point;
  if (!PublicKeyOf(key.get(), point)) {
    Fail(kCommand, keyPath + ": cannot read its public key" + OpenSslReason());
    return 1;
  }
  std::vector<uint8_t> data;
  if (!ReadFileBytes(filePath, data, why)) {
    Fail(kCommand, filePath + ": " + why);
    return 1;
  }
  if (!KeyMatchesBuild(filePath, data, point, force)) return 1;
  P256Signature signature;
  if (!SignBytes(key.get(), data, signature, why)) {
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

#endif
