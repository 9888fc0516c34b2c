#pragma once
// The cryptography behind keygen and sign, one implementation per tool:
// OpenSSL 3 in the native tool (signing_key_openssl.cpp), BCrypt in the
// Windows tool (build_crypto_win.cpp). Both write the same key file
// (PKCS#8 PEM, key_file.h) and the same r || s signatures, so a key made by
// either tool signs in the other and their signatures verify in every
// client.

#include <cstdint>
#include <string>
#include <vector>

#include "update/update_signature.h"

// A fresh key pair: keyFileText is the private key file's whole text (the
// caller wipes it once written), point its public half. False with why.
bool GenerateSigningKey(std::string& keyFileText, P256PublicKey& point, std::string& why);

// The public half of the key in keyFileText (the bytes of a key file). False
// with why (a sentence without the file's name) when it is no unencrypted
// P-256 private key.
bool SigningKeyPublicHalf(const std::string& keyFileText, P256PublicKey& point, std::string& why);

// The signature over data's exact bytes with that key.
bool SignWithKeyFile(const std::string& keyFileText, const std::vector<uint8_t>& data,
                     P256Signature& signature, std::string& why);
