// The native tool's cryptography for reading builds: SHA-256, the update
// signature check (the same contract as the client's BCrypt version in
// src/update/update_signature_win.cpp, so verify and update-check judge a
// signature as a player's client would) and the Authenticode signer's name.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

#include "build_image.h"
#include "update/update_signature.h"

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// The client's key form (X || Y) as an OpenSSL key.
Owned<EVP_PKEY, EVP_PKEY_free> KeyFromPoint(const P256PublicKey& key) {
  uint8_t point[65] = {0x04};  // uncompressed
  std::copy(key.begin(), key.end(), point + 1);
  Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> builder(OSSL_PARAM_BLD_new());
  if (!builder ||
      OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof(point)) != 1)
    return nullptr;
  Owned<OSSL_PARAM, OSSL_PARAM_free> params(OSSL_PARAM_BLD_to_param(builder.get()));
  Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* pkey = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &pkey, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
    return nullptr;
  return Owned<EVP_PKEY, EVP_PKEY_free>(pkey);
}

}  // namespace

bool Sha256(const uint8_t* data, size_t size, std::array<uint8_t, 32>& digest) {
  unsigned int length = 0;
  static const uint8_t kNothing = 0;
  return EVP_Digest(size ? data : &kNothing, size, digest.data(), &length, EVP_sha256(), nullptr) == 1 &&
         length == digest.size();
}

bool VerifyUpdateSignature(const uint8_t* data, size_t size, const std::string& publicKeyText,
                           const uint8_t* signatureFile, size_t signatureFileSize) {
  P256PublicKey key;
  P256Signature signature;
  if (!ParsePublicKeyText(publicKeyText, key) ||
      !ParseSignatureFile(signatureFile, signatureFileSize, signature))
    return false;
  Owned<EVP_PKEY, EVP_PKEY_free> pkey = KeyFromPoint(key);
  Owned<ECDSA_SIG, ECDSA_SIG_free> ecdsa(ECDSA_SIG_new());
  if (!pkey || !ecdsa) return false;
  BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
  if (!r || !s || ECDSA_SIG_set0(ecdsa.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  // OpenSSL verifies the DER form; the file holds r || s for BCrypt.
  unsigned char* der = nullptr;
  const int derLength = i2d_ECDSA_SIG(ecdsa.get(), &der);
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> md(EVP_MD_CTX_new());
  static const uint8_t kNothing = 0;
  const bool ok =
      derLength > 0 && md &&
      EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) == 1 &&
      EVP_DigestVerify(md.get(), der, static_cast<size_t>(derLength), size ? data : &kNothing, size) == 1;
  OPENSSL_free(der);
  return ok;
}

std::string AuthenticodeSigner(const uint8_t* table, size_t size) {
  // WIN_CERTIFICATE: dwLength, wRevision, wCertificateType (2: PKCS#7
  // signed data), then the DER.
  constexpr size_t kHeader = 8;
  if (size <= kHeader || (table[6] | (table[7] << 8)) != 2) return std::string();
  const size_t length = table[0] | (table[1] << 8) | (table[2] << 16) | (size_t(table[3]) << 24);
  const unsigned char* der = table + kHeader;
  const long derLength = static_cast<long>((length > kHeader && length <= size ? length : size) - kHeader);
  Owned<PKCS7, PKCS7_free> p7(d2i_PKCS7(nullptr, &der, derLength));
  if (!p7 || !PKCS7_type_is_signed(p7.get())) return std::string();
  // The signer certificate travels inside the signature; nothing is verified
  // here (that is Windows' job on the player's machine), only named.
  STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, PKCS7_NOVERIFY);
  std::string subject;
  if (signers && sk_X509_num(signers) > 0) {
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    if (bio && X509_NAME_print_ex(bio.get(), X509_get_subject_name(sk_X509_value(signers, 0)), 0,
                                  XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) >= 0) {
      char* text = nullptr;
      const long n = BIO_get_mem_data(bio.get(), &text);
      if (n > 0) subject.assign(text, static_cast<size_t>(n));
    }
  }
  sk_X509_free(signers);
  return subject;
}
