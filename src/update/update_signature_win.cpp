// Verifying an update's signature with the system's BCrypt: SHA-256 over the
// downloaded bytes, then ECDSA P-256 over that digest with the public key from
// updateKey. Only calls that Windows 7 offers are used: the hash object's
// memory is supplied by us (letting BCrypt allocate it needs Windows 8), and
// the one-call BCryptHash (Windows 10) is not used.
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "platform/unique_win.h"
#include "update/sha256_win.h"
#include "update/update_signature.h"

namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

struct AlgorithmTraits {
  using pointer = BCRYPT_ALG_HANDLE;
  static pointer Invalid() noexcept { return nullptr; }
  static bool IsValid(pointer h) noexcept { return h != nullptr; }
  static void Close(pointer h) noexcept { ::BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashTraits {
  using pointer = BCRYPT_HASH_HANDLE;
  static pointer Invalid() noexcept { return nullptr; }
  static bool IsValid(pointer h) noexcept { return h != nullptr; }
  static void Close(pointer h) noexcept { ::BCryptDestroyHash(h); }
};
struct KeyTraits {
  using pointer = BCRYPT_KEY_HANDLE;
  static pointer Invalid() noexcept { return nullptr; }
  static bool IsValid(pointer h) noexcept { return h != nullptr; }
  static void Close(pointer h) noexcept { ::BCryptDestroyKey(h); }
};
using unique_bcrypt_alg = unique_any_t<AlgorithmTraits>;
using unique_bcrypt_hash = unique_any_t<HashTraits>;
using unique_bcrypt_key = unique_any_t<KeyTraits>;

constexpr ULONG kDigestBytes = kSha256Bytes;

}  // namespace

bool Sha256(const uint8_t* data, size_t size, uint8_t (&digest)[kSha256Bytes]) {
  unique_bcrypt_alg alg;
  if (!Succeeded(::BCryptOpenAlgorithmProvider(alg.addressof(), BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
    return false;
  }
  DWORD objectLength = 0;
  ULONG written = 0;
  if (!Succeeded(::BCryptGetProperty(alg.get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                                     sizeof(objectLength), &written, 0))) {
    return false;
  }
  // The hash object lives in this buffer; it must outlive the hash handle,
  // which is declared after it and so is destroyed first.
  std::vector<UCHAR> object(objectLength);
  unique_bcrypt_hash hash;
  if (!Succeeded(
          ::BCryptCreateHash(alg.get(), hash.addressof(), object.data(), objectLength, nullptr, 0, 0))) {
    return false;
  }
  // BCryptHashData takes a ULONG length: feed large inputs in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t done = 0; done < size;) {
    const size_t piece = size - done < kPiece ? size - done : kPiece;
    if (!Succeeded(
            ::BCryptHashData(hash.get(), const_cast<PUCHAR>(data + done), static_cast<ULONG>(piece), 0))) {
      return false;
    }
    done += piece;
  }
  return Succeeded(::BCryptFinishHash(hash.get(), digest, kDigestBytes, 0));
}

bool VerifyUpdateSignature(const uint8_t* data, size_t size, const std::string& publicKeyText,
                           const uint8_t* signatureFile, size_t signatureFileSize) {
  P256PublicKey point;
  P256Signature signature;
  if ((data == nullptr && size != 0) || !ParsePublicKeyText(publicKeyText, point) ||
      !ParseSignatureFile(signatureFile, signatureFileSize, signature)) {
    return false;
  }

  uint8_t digest[kDigestBytes];
  if (!Sha256(data, size, digest)) {
    return false;
  }

  // BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y, big-endian.
  BCRYPT_ECCKEY_BLOB header{};
  header.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  header.cbKey = static_cast<ULONG>(point.size() / 2);
  UCHAR blob[sizeof(header) + sizeof(point)];
  std::memcpy(blob, &header, sizeof(header));
  std::memcpy(blob + sizeof(header), point.data(), point.size());

  unique_bcrypt_alg alg;
  if (!Succeeded(::BCryptOpenAlgorithmProvider(alg.addressof(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) {
    return false;
  }
  // A point that decodes but is not on the curve fails here or in the
  // verification below, depending on the provider; either way it is false.
  unique_bcrypt_key key;
  if (!Succeeded(::BCryptImportKeyPair(alg.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, key.addressof(), blob,
                                       sizeof(blob), 0))) {
    return false;
  }
  // Only STATUS_SUCCESS is a good signature (a bad one is
  // STATUS_INVALID_SIGNATURE); no informational status counts.
  return ::BCryptVerifySignature(key.get(), nullptr, digest, kDigestBytes, signature.data(),
                                 static_cast<ULONG>(signature.size()), 0) == 0;
}
