// Verifying an update's signature in the Linux client with GnuTLS: ECDSA
// P-256 over SHA-256 of the downloaded bytes, with the public key from
// updateKey, as the Windows client does with BCrypt.
//
// GnuTLS rather than OpenSSL's libcrypto: the client's own network stack
// already runs on it (libsoup reaches TLS through glib-networking, which
// Debian builds on GnuTLS), so every machine that can run the client has it
// and the client loads no library of its own for this. libcrypto is what
// launcher-pack signs with; the formats (update_signature.h) are the same.
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <climits>

#include "update/update_signature.h"

namespace {

gnutls_datum_t Datum(const uint8_t* data, size_t size) {
  return gnutls_datum_t{const_cast<unsigned char*>(data), static_cast<unsigned int>(size)};
}

// Owns a public key for the length of one verification.
class PublicKey {
 public:
  PublicKey() { m_ok = gnutls_pubkey_init(&m_key) == GNUTLS_E_SUCCESS; }
  ~PublicKey() {
    if (m_ok) gnutls_pubkey_deinit(m_key);
  }
  PublicKey(const PublicKey&) = delete;
  PublicKey& operator=(const PublicKey&) = delete;

  // X and Y, 32 bytes each, big-endian. A point that is not on the curve is
  // refused here or by the verification, depending on the GnuTLS version;
  // either way the result is false.
  bool Import(const P256PublicKey& point) {
    if (!m_ok) return false;
    const gnutls_datum_t x = Datum(point.data(), point.size() / 2);
    const gnutls_datum_t y = Datum(point.data() + point.size() / 2, point.size() / 2);
    return gnutls_pubkey_import_ecc_raw(m_key, GNUTLS_ECC_CURVE_SECP256R1, &x, &y) == GNUTLS_E_SUCCESS;
  }

  gnutls_pubkey_t get() const { return m_key; }

 private:
  gnutls_pubkey_t m_key = nullptr;
  bool m_ok = false;
};

}  // namespace

bool VerifyUpdateSignature(const uint8_t* data, size_t size, const std::string& publicKeyText,
                           const uint8_t* signatureFile, size_t signatureFileSize) {
  P256PublicKey point;
  P256Signature signature;
  // gnutls_datum_t counts in unsigned int; downloads are bounded far below
  // that, but a larger input must not wrap into a shorter one.
  if ((data == nullptr && size != 0) || size > UINT_MAX || !ParsePublicKeyText(publicKeyText, point) ||
      !ParseSignatureFile(signatureFile, signatureFileSize, signature)) {
    return false;
  }
  PublicKey key;
  if (!key.Import(point)) return false;

  // GnuTLS verifies the DER form (SEQUENCE of r and s); the file holds the
  // raw r || s that BCrypt wants.
  const gnutls_datum_t r = Datum(signature.data(), signature.size() / 2);
  const gnutls_datum_t s = Datum(signature.data() + signature.size() / 2, signature.size() / 2);
  gnutls_datum_t der{nullptr, 0};
  if (gnutls_encode_rs_value(&der, &r, &s) != GNUTLS_E_SUCCESS) return false;

  static const uint8_t kEmpty = 0;
  const gnutls_datum_t message = Datum(size != 0 ? data : &kEmpty, size);
  // Only a verified signature gives a non-negative result.
  const int verified = gnutls_pubkey_verify_data2(key.get(), GNUTLS_SIGN_ECDSA_SHA256, 0, &message, &der);
  gnutls_free(der.data);
  return verified >= 0;
}
