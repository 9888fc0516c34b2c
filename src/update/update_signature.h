// Signed updates. The operator signs each new executable with an ECDSA P-256
// key over SHA-256 (launcher-pack keygen / sign); the client holds the public
// key in the [global] setting updateKey and verifies the signature over the
// exact bytes it downloaded, with the system's BCrypt, before it swaps.
// P-256 with SHA-256 is what both BCrypt (Windows 7 and later) and OpenSSL
// offer, so no cryptography of our own is needed on either side.
//
// Formats (all text is ASCII, base64 is RFC 4648's standard alphabet with
// '=' padding):
//   public key text   "P256:" + base64(X || Y)         93 bytes
//                     X and Y: the point's coordinates, 32 bytes each,
//                     big-endian, left-padded with zeros
//   signature file    "P256-SHA256:" + base64(r || s) + LF
//                     r and s: 32 bytes each, big-endian, left-padded
//                     (the form BCrypt verifies; OpenSSL's DER is converted
//                     by the signing tool)
// Blanks (space, tab, CR, LF) around either text are ignored when reading, so
// a key pasted with a line end or a signature saved with CR LF still reads.
// The signature of FILE is served beside it as FILE + ".sig".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char kSignatureSuffix[] = ".sig";
constexpr char kPublicKeyPrefix[] = "P256:";
constexpr char kSignaturePrefix[] = "P256-SHA256:";
// A signature file is a line of about 100 bytes; anything much longer is not
// one, and readers need not take more than this.
constexpr size_t kMaxSignatureFileBytes = 1024;

using P256PublicKey = std::array<uint8_t, 64>;  // X || Y
using P256Signature = std::array<uint8_t, 64>;  // r || s

std::string Base64Encode(const uint8_t* data, size_t size);
// Strict: length a multiple of 4, padding only at the end, nothing outside
// the alphabet. False (out unspecified) otherwise.
bool Base64Decode(const std::string& text, std::vector<uint8_t>& out);

bool ParsePublicKeyText(const std::string& text, P256PublicKey& key);
std::string FormatPublicKeyText(const P256PublicKey& key);

bool ParseSignatureFile(const uint8_t* data, size_t size, P256Signature& signature);
std::string FormatSignatureFile(const P256Signature& signature);

// True only when publicKeyText is a key in the form above, signatureFile (the
// bytes of a signature file) reads, and the signature verifies over
// data[0..size) with that key. Anything else, a failure of the system's
// cryptography included, is false. Implemented with the platform's own
// cryptography: BCrypt on Windows (update_signature_win.cpp), GnuTLS in the
// Linux client (update_signature_webkit.cpp).
bool VerifyUpdateSignature(const uint8_t* data, size_t size, const std::string& publicKeyText,
                           const uint8_t* signatureFile, size_t signatureFileSize);
