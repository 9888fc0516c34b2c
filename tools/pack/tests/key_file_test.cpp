// The signing key file as the Windows tool reads and writes it (key_file.h),
// against what OpenSSL writes in the native tool: every key OpenSSL makes
// reads back to the same key, and written again gives the very same text;
// key files it cannot use are refused with the reason.

#include "key_file.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "signing_key.h"

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// key written by OpenSSL: PKCS#8 (optionally encrypted) or SEC1, with the
// point uncompressed or compressed.
std::string OpenSslKeyFile(EVP_PKEY* key, bool sec1, bool compressed = false, bool encrypted = false) {
  if (compressed) EVP_PKEY_set_utf8_string_param(key, "point-format", "compressed");
  BIO* bio = BIO_new(BIO_s_mem());
  static char pass[] = "secret";
  if (sec1) {
    PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    PEM_write_bio_PrivateKey(bio, key, encrypted ? EVP_aes_128_cbc() : nullptr,
                             encrypted ? reinterpret_cast<unsigned char*>(pass) : nullptr, encrypted ? 6 : 0,
                             nullptr, nullptr);
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(length));
  BIO_free(bio);
  return text;
}

TEST(KeyFile, ReadsWhatOpenSslWritesAndWritesTheSameText) {
  // Many keys, so that scalars and coordinates with leading zero bytes (one
  // in 256 each) are likely among them at least once in a while.
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    std::string native;
    P256PublicKey point;
    std::string why;
    ASSERT_TRUE(GenerateSigningKey(native, point, why)) << why;
    P256PrivateKey key;
    ASSERT_TRUE(ParsePrivateKeyFile(native, key, why)) << why;
    EXPECT_EQ(key.point, point);
    EXPECT_EQ(FormatPrivateKeyFile(key), native);
  }
}

TEST(KeyFile, ReadsTheSec1FormAsTheSameKey) {
  PkeyPtr pkey(EVP_EC_gen("prime256v1"));
  ASSERT_TRUE(pkey);
  P256PrivateKey pkcs8, sec1;
  std::string why;
  ASSERT_TRUE(ParsePrivateKeyFile(OpenSslKeyFile(pkey.get(), false), pkcs8, why)) << why;
  const std::string sec1Text = OpenSslKeyFile(pkey.get(), true);
  ASSERT_NE(sec1Text.find("BEGIN EC PRIVATE KEY"), std::string::npos);
  ASSERT_TRUE(ParsePrivateKeyFile(sec1Text, sec1, why)) << why;
  EXPECT_EQ(sec1.d, pkcs8.d);
  EXPECT_EQ(sec1.point, pkcs8.point);
}

TEST(KeyFile, RefusesKeysItCannotUse) {
  PkeyPtr p256(EVP_EC_gen("prime256v1"));
  PkeyPtr p384(EVP_EC_gen("secp384r1"));
  ASSERT_TRUE(p256 && p384);
  const std::string good = OpenSslKeyFile(p256.get(), false);
  std::string truncated = good;
  truncated.erase(truncated.find("\n-----END") - 8, 8);  // the DER's last bytes
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"P384", OpenSslKeyFile(p384.get(), false), "not an ECDSA P-256 key"},
      {"P384Sec1", OpenSslKeyFile(p384.get(), true), "not an ECDSA P-256 key"},
      {"Encrypted", OpenSslKeyFile(p256.get(), false, false, true), "an encrypted key"},
      {"Truncated", truncated, "not an unencrypted PEM private key"},
      {"PublicKeyOnly", "-----BEGIN PUBLIC KEY-----\nMAA=\n-----END PUBLIC KEY-----\n",
       "not an unencrypted PEM private key"},
      {"NotPem", "P256:AAAA", "not an unencrypted PEM private key"},
      {"Empty", "", "not an unencrypted PEM private key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P256PrivateKey key;
    std::string why;
    EXPECT_FALSE(ParsePrivateKeyFile(c.text, key, why));
    EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why) << why;
  }
  // A compressed point (OpenSSL can write one) cannot be used without
  // curve arithmetic; the reason says what to do about it.
  P256PrivateKey key;
  std::string why;
  EXPECT_FALSE(ParsePrivateKeyFile(OpenSslKeyFile(p256.get(), false, true), key, why));
  EXPECT_NE(why.find("uncompressed point"), std::string::npos) << why;
}

}  // namespace
