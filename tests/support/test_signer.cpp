/*
 * Reads a P-256 key from text and signs data with it through BCrypt. The reader accepts a key only
 * if its private half has 32 bytes and its public half parses, and signing checks both again.
 * Signing hashes the data with SHA-256, builds a private key blob, signs the digest and formats
 * the result as text. The steps form one chain that stops at the first failure, after which the
 * handles opened so far are still closed.
 */
#include "test_signer.h"

#include <windows.h>

#include <bcrypt.h>

#include <sstream>

#include "update/update_signature.h"

namespace {

// Takes two digits per byte, so "0aff" gives 0x0A and 0xFF. An odd length fails at once; a bad
// digit such as the g in "1g" fails later, when out may already hold the bytes before it.
bool FromHex(const std::string& hex, std::vector<uint8_t>* out) {
  if (hex.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const unsigned long v = strtoul(pair.c_str(), &end, 16);
    if (*end) return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

bool Sha256(BCRYPT_ALG_HANDLE sha, const std::vector<uint8_t>& data, uint8_t (&digest)[32]) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0))) return false;
  // BCrypt takes a non-const pointer for its input but only reads from it, hence the cast.
  const bool ok = BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(data.data()),
                                                static_cast<ULONG>(data.size()), 0)) &&
                  BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
  BCryptDestroyHash(hash);
  return ok;
}

}  // namespace

bool ReadTestSigningKey(const std::string& fileText, TestSigningKey* key) {
  std::istringstream in(fileText);
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF line end, which would otherwise count as part
    // of the hex or the public text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("d=", 0) == 0 && !FromHex(line.substr(2), &key->d)) return false;
    if (line.rfind("public=", 0) == 0) key->publicText = line.substr(7);
  }
  // The parsed point is dropped; parsing here only rejects a bad public text early.
  P256PublicKey point;
  return key->d.size() == 32 && ParsePublicKeyText(key->publicText, point);
}

std::string SignForTest(const TestSigningKey& key, const std::vector<uint8_t>& data) {
  P256PublicKey point;
  if (!ParsePublicKeyText(key.publicText, point) || key.d.size() != 32) return "";
  // BCRYPT_ECCKEY_BLOB, then X, Y and d.
  std::vector<uint8_t> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 96);
  // The header takes 8 bytes, so X starts at 8, Y at 40 and d at 72, for 104 bytes in all. cbKey
  // is the size of each of the three numbers.
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PRIVATE_P256_MAGIC;
  header->cbKey = 32;
  std::copy(point.begin(), point.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  std::copy(key.d.begin(), key.d.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB) + 64);

  std::string result;
  BCRYPT_ALG_HANDLE ecdsa = nullptr, sha = nullptr;
  BCRYPT_KEY_HANDLE handle = nullptr;
  uint8_t digest[32];
  P256Signature signature;
  ULONG written = 0;
  if (BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
      Sha256(sha, data, digest) &&
      BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&ecdsa, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)) &&
      BCRYPT_SUCCESS(BCryptImportKeyPair(ecdsa, nullptr, BCRYPT_ECCPRIVATE_BLOB, &handle, blob.data(),
                                         static_cast<ULONG>(blob.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptSignHash(handle, nullptr, digest, sizeof digest, signature.data(),
                                    static_cast<ULONG>(signature.size()), &written, 0)) &&
      written == signature.size()) {
    result = FormatSignatureFile(signature);
  }
  // The key goes before the provider it was imported into.
  if (handle) BCryptDestroyKey(handle);
  if (ecdsa) BCryptCloseAlgorithmProvider(ecdsa, 0);
  if (sha) BCryptCloseAlgorithmProvider(sha, 0);
  return result;
}
