// signing_key.h over OpenSSL 3's EVP interface. OpenSSL writes ECDSA
// signatures as DER; the client's BCrypt wants r || s as two 32-byte
// big-endian numbers, so the DER is taken apart here and the signature file
// holds the raw form only.
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

#include "signing_key.h"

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

bool LoadPrivateKey(const std::string& pem, PkeyPtr& key, std::string& why) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) {
    why = "out of memory";
    return false;
  }
  key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr));
  if (!key) {
    why = "not an unencrypted PEM private key" + OpenSslReason();
    return false;
  }
  if (!IsP256Key(key.get())) {
    why = "not an ECDSA P-256 key";
    return false;
  }
  return true;
}

}  // namespace

bool GenerateSigningKey(std::string& keyFileText, P256PublicKey& point, std::string& why) {
  PkeyPtr key(EVP_EC_gen(SN_X9_62_prime256v1));
  if (!key || !PublicKeyOf(key.get(), point)) {
    why = "key generation failed" + OpenSslReason();
    return false;
  }
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    why = "cannot encode the private key" + OpenSslReason();
    return false;
  }
  char* pem = nullptr;
  const long pemLength = BIO_get_mem_data(bio.get(), &pem);
  if (pemLength <= 0) {
    why = "cannot encode the private key";
    return false;
  }
  keyFileText.assign(pem, static_cast<size_t>(pemLength));
  OPENSSL_cleanse(pem, static_cast<size_t>(pemLength));
  return true;
}

bool SigningKeyPublicHalf(const std::string& keyFileText, P256PublicKey& point, std::string& why) {
  PkeyPtr key;
  if (!LoadPrivateKey(keyFileText, key, why)) return false;
  if (!PublicKeyOf(key.get(), point)) {
    why = "cannot read its public key" + OpenSslReason();
    return false;
  }
  return true;
}

bool SignWithKeyFile(const std::string& keyFileText, const std::vector<uint8_t>& data, P256Signature& out,
                     std::string& why) {
  PkeyPtr key;
  if (!LoadPrivateKey(keyFileText, key, why)) return false;
  MdCtxPtr ctx(EVP_MD_CTX_new());
  // P-256 DER signatures are at most 72 bytes; EVP_PKEY_get_size gives the
  // bound for this key.
  std::vector<uint8_t> der(static_cast<size_t>(EVP_PKEY_get_size(key.get())));
  size_t derLength = der.size();
  static const uint8_t kNothing = 0;  // data() of an empty vector may be null
  const uint8_t* bytes = data.empty() ? &kNothing : data.data();
  if (!ctx || der.empty() || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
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
