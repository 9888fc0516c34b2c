/*
 * Turns keys and signatures into their text forms and back; the cryptographic check itself is not
 * done here. Both readers share one path: trim blanks, match the prefix, decode the base64 and
 * insist on the exact byte count. The caller's array is written only after all of these have
 * passed.
 */
#include "update/update_signature.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// "prefix" + base64 of exactly out.size() bytes.
bool ParsePrefixedBytes(const std::string& text, const char* prefix, uint8_t* out, size_t size) {
  const std::string trimmed = TrimBlanks(text);
  const size_t prefixLength = std::strlen(prefix);
  // A text shorter than the prefix compares unequal, so the substr below never starts past the
  // end.
  if (trimmed.compare(0, prefixLength, prefix) != 0) {
    return false;
  }
  std::vector<uint8_t> bytes;
  // The count must match before the copy, as out has room for exactly size bytes. A bare prefix
  // decodes successfully to no bytes and is refused here.
  if (!Base64Decode(trimmed.substr(prefixLength), bytes) || bytes.size() != size) {
    return false;
  }
  std::memcpy(out, bytes.data(), size);
  return true;
}

}  // namespace

std::string Base64Encode(const uint8_t* data, size_t size) {
  std::string out;
  // Rounds up to whole groups: 64 bytes make 22 groups, 88 characters.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const size_t left = size - i;
    // Up to three bytes fill 24 bits from the top, missing ones staying zero. The single byte 0xFF
    // gives 0xFF0000, so indexes 63 and 48, then two pads: "/w==".
    uint32_t group = uint32_t{data[i]} << 16;
    if (left > 1) group |= uint32_t{data[i + 1]} << 8;
    if (left > 2) group |= data[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

bool Base64Decode(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.size() % 4 != 0) {
    return false;
  }
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    size_t padding = 0;
    if (last) {
      // A '=' in third place counts as padding only when the fourth is one too. "AB=C" therefore
      // has none, and its '=' fails the alphabet lookup below.
      padding = (text[i + 3] == '=') + (text[i + 3] == '=' && text[i + 2] == '=');
    }
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      int value = 0;
      // Padding adds zero bits, which keeps the real bits in place: "/w==" gives 0xFF0000 again,
      // and with a padding of 2 only the top byte is stored.
      if (k < 4 - padding) {
        value = Base64Value(text[i + k]);
        if (value < 0) {
          return false;  // also a '=' anywhere but the end
        }
      }
      group = (group << 6) | static_cast<uint32_t>(value);
    }
    out.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(group));
  }
  return true;
}

bool ParsePublicKeyText(const std::string& text, P256PublicKey& key) {
  return ParsePrefixedBytes(text, kPublicKeyPrefix, key.data(), key.size());
}

std::string FormatPublicKeyText(const P256PublicKey& key) {
  return kPublicKeyPrefix + Base64Encode(key.data(), key.size());
}

bool ParseSignatureFile(const uint8_t* data, size_t size, P256Signature& signature) {
  if (data == nullptr || size > kMaxSignatureFileBytes) {
    return false;
  }
  // The length is passed because the file's bytes carry no terminator.
  const std::string text(reinterpret_cast<const char*>(data), size);
  return ParsePrefixedBytes(text, kSignaturePrefix, signature.data(), signature.size());
}

std::string FormatSignatureFile(const P256Signature& signature) {
  return kSignaturePrefix + Base64Encode(signature.data(), signature.size()) + "\n";
}
