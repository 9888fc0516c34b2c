// The Windows tool's cryptography for reading builds: SHA-256 through
// BCrypt; the update signature is checked by the client's own BCrypt code
// (src/update/update_signature_win.cpp, compiled into this tool). The
// Authenticode signer is not named here: parsing PKCS#7 would need a library
// this build does not carry, and Windows' own file properties show it.
#include <windows.h>

#include <bcrypt.h>

#include "build_image.h"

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
