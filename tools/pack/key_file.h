#pragma once
// The update signing key's file: PKCS#8 PEM ("BEGIN PRIVATE KEY"),
// unencrypted, an ECDSA key on P-256 with its public point, exactly as
// OpenSSL 3 writes one (the native tool's keygen). The Windows tool has no
// OpenSSL, so it reads and writes this form itself; both tools then accept
// each other's key files. The SEC1 form ("BEGIN EC PRIVATE KEY", what
// `openssl ecparam -genkey` writes) is read too.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "update/update_signature.h"

struct P256PrivateKey {
  std::array<uint8_t, 32> d{};  // the secret scalar, big-endian
  P256PublicKey point{};        // X || Y
  ~P256PrivateKey();            // wipes d
};

// The PEM text: the header line, the DER in base64 lines of 64 characters,
// the footer line, each ending in LF.
std::string FormatPrivateKeyFile(const P256PrivateKey& key);

// False with why (a sentence without the file's name) when text is not one
// of the two forms for a P-256 key with its public point; an encrypted key
// is named as such.
bool ParsePrivateKeyFile(const std::string& text, P256PrivateKey& key, std::string& why);
