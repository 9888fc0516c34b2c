// The Windows tool's cryptography: SHA-256 for reading builds, and the
// update signing key (signing_key.h) through BCrypt's P-256 ECDSA. BCrypt
// signs a digest and returns r || s, the signature file's own form; the key
// file is the PKCS#8 PEM the native tool's OpenSSL writes (key_file.h). The
// update signature is checked by the client's own BCrypt code
// (src/update/update_signature_win.cpp, compiled into this tool). The
// Authenticode signer is not named here: parsing PKCS#7 would need a library
// this build does not carry, and Windows' own file properties show it.
#include <windows.h>

#include <bcrypt.h>

#include <memory>
#include <vector>

#include "build_image.h"
#include "key_file.h"
#include "signing_key.h"

namespace {

struct AlgorithmClose {
  void operator()(void* h) const { BCryptCloseAlgorithmProvider(h, 0); }
};
struct KeyDestroy {
  void operator()(void* h) const { BCryptDestroyKey(h); }
};
using AlgorithmHandle = std::unique_ptr<void, AlgorithmClose>;
using KeyHandle = std::unique_ptr<void, KeyDestroy>;

AlgorithmHandle OpenEcdsa() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)))
    return nullptr;
  return AlgorithmHandle(algorithm);
}

std::string Status(const char* what, NTSTATUS status) {
  char code[16];
  wsprintfA(code, "%08lX", static_cast<unsigned long>(status));
  return std::string(what) + " (BCrypt status 0x" + code + ")";
}

// What a BCrypt call would have said had the provider opened (windows.h
// leaves the NTSTATUS names to ntstatus.h, which clashes with it).
constexpr NTSTATUS kNotSupported = static_cast<NTSTATUS>(0xC00000BBL);

// BCRYPT_ECCKEY_BLOB, then X, Y and d: BCrypt's form of a private key.
constexpr size_t kPrivateBlobSize = sizeof(BCRYPT_ECCKEY_BLOB) + 96;

void WipeBlob(std::vector<uint8_t>& blob) { SecureZeroMemory(blob.data(), blob.size()); }

}  // namespace

bool Sha256(const uint8_t* data, size_t size, std::array<uint8_t, 32>& digest) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return false;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  // BCryptHashData takes a ULONG length: feed large inputs in pieces.
  for (size_t done = 0; ok && done < size;) {
    const ULONG piece = static_cast<ULONG>(size - done > 0x40000000 ? 0x40000000 : size - done);
    ok = BCryptHashData(hash, const_cast<PUCHAR>(data + done), piece, 0) == 0;
    done += piece;
  }
  ok = ok && BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return ok;
}

std::string AuthenticodeSigner(const uint8_t* table, size_t size) {
  if (size <= 8 || (table[6] | (table[7] << 8)) != 2) return std::string();
  return "(subject not read by the Windows build)";
}

bool GenerateSigningKey(std::string& keyFileText, P256PublicKey& point, std::string& why) {
  AlgorithmHandle ecdsa = OpenEcdsa();
  BCRYPT_KEY_HANDLE raw = nullptr;
  NTSTATUS status = ecdsa ? BCryptGenerateKeyPair(ecdsa.get(), &raw, 256, 0) : kNotSupported;
  KeyHandle key(raw);
  if (BCRYPT_SUCCESS(status)) status = BCryptFinalizeKeyPair(key.get(), 0);
  if (!BCRYPT_SUCCESS(status)) {
    why = Status("key generation failed", status);
    return false;
  }
  std::vector<uint8_t> blob(kPrivateBlobSize);
  ULONG written = 0;
  status = BCryptExportKey(key.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, blob.data(),
                           static_cast<ULONG>(blob.size()), &written, 0);
  const auto* header = reinterpret_cast<const BCRYPT_ECCKEY_BLOB*>(blob.data());
  if (!BCRYPT_SUCCESS(status) || written != blob.size() || header->cbKey != 32) {
    WipeBlob(blob);
    why = Status("cannot export the new key", status);
    return false;
  }
  P256PrivateKey pair;
  const uint8_t* values = blob.data() + sizeof(BCRYPT_ECCKEY_BLOB);
  std::copy(values, values + 64, pair.point.begin());
  std::copy(values + 64, values + 96, pair.d.begin());
  WipeBlob(blob);
  point = pair.point;
  keyFileText = FormatPrivateKeyFile(pair);
  return true;
}

bool SigningKeyPublicHalf(const std::string& keyFileText, P256PublicKey& point, std::string& why) {
  P256PrivateKey pair;
  if (!ParsePrivateKeyFile(keyFileText, pair, why)) return false;
  point = pair.point;
  return true;
}

bool SignWithKeyFile(const std::string& keyFileText, const std::vector<uint8_t>& data,
                     P256Signature& signature, std::string& why) {
  P256PrivateKey pair;
  if (!ParsePrivateKeyFile(keyFileText, pair, why)) return false;
  std::array<uint8_t, 32> digest;
  static const uint8_t kNothing = 0;  // data() of an empty vector may be null
  if (!Sha256(data.empty() ? &kNothing : data.data(), data.size(), digest)) {
    why = "SHA-256 failed";
    return false;
  }
  std::vector<uint8_t> blob(kPrivateBlobSize);
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PRIVATE_P256_MAGIC;
  header->cbKey = 32;
  std::copy(pair.point.begin(), pair.point.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  std::copy(pair.d.begin(), pair.d.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB) + 64);
  AlgorithmHandle ecdsa = OpenEcdsa();
  BCRYPT_KEY_HANDLE raw = nullptr;
  NTSTATUS status = ecdsa ? BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, &raw,
                                                blob.data(), static_cast<ULONG>(blob.size()), 0)
                          : kNotSupported;
  WipeBlob(blob);
  KeyHandle key(raw);
  ULONG written = 0;
  if (BCRYPT_SUCCESS(status))
    status = BCryptSignHash(key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                            signature.data(), static_cast<ULONG>(signature.size()), &written, 0);
  if (!BCRYPT_SUCCESS(status) || written != signature.size()) {
    why = Status("signing failed", status);
    return false;
  }
  // A key file whose public point is not its scalar's would sign what no
  // client verifies: check the signature against the point before it is
  // written anywhere.
  const std::string publicText = FormatPublicKeyText(pair.point);
  const std::string sigText = FormatSignatureFile(signature);
  if (!VerifyUpdateSignature(data.empty() ? &kNothing : data.data(), data.size(), publicText,
                             reinterpret_cast<const uint8_t*>(sigText.data()), sigText.size())) {
    why = "the key file's public key does not belong to its private key";
    return false;
  }
  return true;
}
