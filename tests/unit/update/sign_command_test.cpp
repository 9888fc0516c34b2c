// launcher-pack keygen and sign, run natively, with their output checked
// against the formats the client reads: the public key text and signature
// file are parsed by the client's own parsers and the signature is verified
// by OpenSSL from those parsed bytes alone, the way BCrypt gets them.
#include "sign_command.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "update/update_signature.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Runs a command with argv[0] = its name, as the tool's dispatch does.
int RunCommand(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return command(static_cast<int>(args.size()), argv.data());
}

// ECDSA P-256 / SHA-256 verification from the raw forms the client holds.
bool OpenSslVerifies(const P256PublicKey& key, const P256Signature& sig, const std::vector<uint8_t>& data) {
  uint8_t point[65] = {0x04};
  std::copy(key.begin(), key.end(), point + 1);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
  OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof(point));
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* pkey = nullptr;
  bool ok = fromData && EVP_PKEY_fromdata_init(fromData) == 1 &&
            EVP_PKEY_fromdata(fromData, &pkey, EVP_PKEY_PUBLIC_KEY, params) == 1;

  ECDSA_SIG* ecdsa = ECDSA_SIG_new();
  ECDSA_SIG_set0(ecdsa, BN_bin2bn(sig.data(), 32, nullptr), BN_bin2bn(sig.data() + 32, 32, nullptr));
  unsigned char* der = nullptr;
  const int derLength = i2d_ECDSA_SIG(ecdsa, &der);

  EVP_MD_CTX* md = EVP_MD_CTX_new();
  static const uint8_t kNothing = 0;
  ok = ok && derLength > 0 && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, pkey) == 1 &&
       EVP_DigestVerify(md, der, static_cast<size_t>(derLength), data.empty() ? &kNothing : data.data(),
                        data.size()) == 1;

  EVP_MD_CTX_free(md);
  OPENSSL_free(der);
  ECDSA_SIG_free(ecdsa);
  EVP_PKEY_free(pkey);
  EVP_PKEY_CTX_free(fromData);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  return ok;
}

class SignCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sign_command_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

  // A fresh key pair; returns its public key as the client reads it.
  P256PublicKey MakeKey(const std::string& name) {
    P256PublicKey key{};
    EXPECT_EQ(RunCommand(RunKeygen, {"keygen", PathOf(name)}), 0);
    const std::vector<uint8_t> text = ReadAll(PathOf(name) + ".pub");
    EXPECT_TRUE(ParsePublicKeyText(std::string(text.begin(), text.end()), key));
    return key;
  }

  P256Signature ReadSignature(const std::string& signedName) {
    P256Signature sig{};
    const std::vector<uint8_t> file = ReadAll(PathOf(signedName) + ".sig");
    EXPECT_TRUE(ParseSignatureFile(file.data(), file.size(), sig));
    return sig;
  }

  std::string m_dir;
};

TEST_F(SignCommand, KeygenWritesAnOwnerOnlyPrivateKeyAndThePublicText) {
  MakeKey("operator.pem");
  struct stat st {};
  ASSERT_EQ(stat(PathOf("operator.pem").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const std::vector<uint8_t> pem = ReadAll(PathOf("operator.pem"));
  EXPECT_EQ(std::string(pem.begin(), pem.end()).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
  const std::vector<uint8_t> pub = ReadAll(PathOf("operator.pem.pub"));
  EXPECT_EQ(pub.size(), 94u);  // 93 bytes of key text and a line end
}

TEST_F(SignCommand, KeygenNeverReplacesAKey) {
  const std::vector<uint8_t> before = {'k', 'e', 'y'};
  WriteAll(PathOf("a.pem"), before);
  EXPECT_EQ(RunCommand(RunKeygen, {"keygen", PathOf("a.pem")}), 1);
  EXPECT_EQ(ReadAll(PathOf("a.pem")), before);
  EXPECT_FALSE(std::filesystem::exists(PathOf("a.pem.pub")));

  WriteAll(PathOf("b.pem.pub"), before);
  EXPECT_EQ(RunCommand(RunKeygen, {"keygen", PathOf("b.pem")}), 1);
  EXPECT_FALSE(std::filesystem::exists(PathOf("b.pem")));
  EXPECT_EQ(ReadAll(PathOf("b.pem.pub")), before);
}

TEST_F(SignCommand, SignatureVerifiesFromTheClientFormats) {
  const P256PublicKey key = MakeKey("k.pem");
  // Bytes a text-mode reader would change: CR LF, a lone LF, NUL, 0x1A.
  std::vector<uint8_t> data;
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<uint8_t>(i * 31));
  data.insert(data.end(), {'\r', '\n', '\n', 0, 0x1A});
  WriteAll(PathOf("launcher.exe"), data);

  ASSERT_EQ(RunCommand(RunSign, {"sign", PathOf("launcher.exe"), "--key", PathOf("k.pem")}), 0);
  const P256Signature sig = ReadSignature("launcher.exe");
  EXPECT_TRUE(OpenSslVerifies(key, sig, data));

  std::vector<uint8_t> tampered = data;
  tampered[1500] ^= 0x01;
  EXPECT_FALSE(OpenSslVerifies(key, sig, tampered));
  const P256PublicKey otherKey = MakeKey("other.pem");
  EXPECT_FALSE(OpenSslVerifies(otherKey, sig, data));
}

TEST_F(SignCommand, SignsAnEmptyFileAndAcceptsKeyFirst) {
  const P256PublicKey key = MakeKey("k.pem");
  WriteAll(PathOf("empty"), {});
  ASSERT_EQ(RunCommand(RunSign, {"sign", "--key=" + PathOf("k.pem"), PathOf("empty")}), 0);
  EXPECT_TRUE(OpenSslVerifies(key, ReadSignature("empty"), {}));
}

TEST_F(SignCommand, SignsWithAKeyThatStoresItsPointCompressed) {
  // As a key made by another tool may: the public key text must not depend
  // on how the key file encodes the point.
  EVP_PKEY* key = EVP_EC_gen("prime256v1");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "compressed"), 1);
  uint8_t compressed[65];
  size_t length = 0;
  ASSERT_EQ(
      EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, compressed, sizeof(compressed), &length),
      1);
  ASSERT_EQ(length, 33u);
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &x), 1);
  ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y), 1);
  P256PublicKey expected{};
  BN_bn2binpad(x, expected.data(), 32);
  BN_bn2binpad(y, expected.data() + 32, 32);
  BN_free(x);
  BN_free(y);
  FILE* f = std::fopen(PathOf("compressed.pem").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  EVP_PKEY_free(key);

  const std::vector<uint8_t> data = {'n', 'e', 'w'};
  WriteAll(PathOf("data"), data);
  ASSERT_EQ(RunCommand(RunSign, {"sign", PathOf("data"), "--key", PathOf("compressed.pem")}), 0);
  EXPECT_TRUE(OpenSslVerifies(expected, ReadSignature("data"), data));
}

TEST_F(SignCommand, RefusesKeysItCannotUse) {
  WriteAll(PathOf("data"), {1, 2, 3});
  WriteAll(PathOf("garbage.pem"), {'n', 'o', 'p', 'e'});
  // A valid EC key on another curve must not produce a signature the client
  // would read as P-256.
  EVP_PKEY* p384 = EVP_EC_gen("secp384r1");
  ASSERT_NE(p384, nullptr);
  FILE* f = std::fopen(PathOf("p384.pem").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  PEM_write_PrivateKey(f, p384, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  EVP_PKEY_free(p384);

  for (const char* keyName : {"garbage.pem", "p384.pem", "missing.pem"}) {
    SCOPED_TRACE(keyName);
    EXPECT_EQ(RunCommand(RunSign, {"sign", PathOf("data"), "--key", PathOf(keyName)}), 1);
    EXPECT_FALSE(std::filesystem::exists(PathOf("data.sig")));
  }
  MakeKey("k.pem");
  EXPECT_EQ(RunCommand(RunSign, {"sign", PathOf("missing-data"), "--key", PathOf("k.pem")}), 1);
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing-data.sig")));
}

TEST(SignCommandUsage, WrongArgumentsExitWith2) {
  struct Case {
    int (*command)(int, char**);
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {RunKeygen, {"keygen"}},
      {RunKeygen, {"keygen", "a.pem", "b.pem"}},
      {RunKeygen, {"keygen", "--force"}},
      {RunSign, {"sign"}},
      {RunSign, {"sign", "file"}},
      {RunSign, {"sign", "--key", "k.pem"}},
      {RunSign, {"sign", "file", "--key"}},
      {RunSign, {"sign", "file", "other", "--key", "k.pem"}},
      {RunSign, {"sign", "file", "--key", "k.pem", "--key", "k2.pem"}},
      {RunSign, {"sign", "file", "--key", "k.pem", "--verbose"}},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(RunCommand(c.command, c.args), 2);
  }
}

}  // namespace
